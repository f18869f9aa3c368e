#include "FuzzOne.h"

#include <algorithm>
#include <memory>

#include "Form.h"
#include "Icon.h"
#include "Reader.h"
#include "StdCtrls.h"

namespace {

// A form of whatever class the description names, with the fields and handlers
// a description is likely to ask for.
class TScratchForm : public TForm {
public:
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  int Clicks = 0;

  explicit TScratchForm(std::string ClassName) : TForm(nullptr, std::move(ClassName)) {
    Published("Button1", Button1);
    Published("Button2", Button2);
    Published("Button1Click", &TScratchForm::Click);
    Published("Button2Click", &TScratchForm::Click);
  }
  void Click(TObject*) { ++Clicks; }
};

std::string CheckMessage(std::string_view Input, std::string_view Message, std::string_view Prefix) {
  const std::string Fault = "message '" + std::string(Message) + "'";
  if (Message.substr(0, Prefix.size()) != Prefix) return Fault + " does not start with '" + std::string(Prefix) + "'";
  std::size_t Digits = Prefix.size();
  long Line = 0;
  while (Digits < Message.size() && Message[Digits] >= '0' && Message[Digits] <= '9' && Line < 1000000000)
    Line = Line * 10 + (Message[Digits++] - '0');
  const long Lines = 1 + std::count(Input.begin(), Input.end(), '\n');
  if (Digits == Prefix.size() || Message.substr(Digits, 2) != ": " || Line < 1 || Line > Lines)
    return Fault + " names no line from 1 to " + std::to_string(Lines);
  for (char C : Message)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) return Fault + " holds a control character";
  return {};
}

std::string FuzzDescription(std::string_view Input) {
  TDescription D;
  try {
    D = ParseDescription(Input);
  } catch (const EReadError& E) {
    return CheckMessage(Input, E.what(), "line ");
  }
  std::unique_ptr<TComponent> Root;
  if (const TComponentFactory* Factory = FindClass(D.ClassName))
    Root.reset((*Factory)(nullptr));
  else
    Root = std::make_unique<TScratchForm>(D.ClassName);
  try {
    ReadComponent(*Root, D);
  } catch (const EReadError& E) {
    return CheckMessage(Input, E.what(), "line ");
  }
  // Use what was read: every button's handler, every control's font.
  for (TComponent* C : Root->Components()) {
    if (auto* Button = dynamic_cast<TButton*>(C)) Button->Click();
    if (auto* Control = dynamic_cast<TControl*>(C)) (void)Control->Font().Height;
  }
  return {};
}

std::string FuzzIcon(std::string_view Input) {
  TIcon Icon;
  try {
    Icon = ParseIcon(Input);
  } catch (const EReadError& E) {
    return CheckMessage(Input, E.what(), "icon line ");
  }
  if (Icon.Argb.size() != static_cast<std::size_t>(Icon.Width) * static_cast<std::size_t>(Icon.Height))
    return "icon of " + std::to_string(Icon.Argb.size()) + " pixels for " + std::to_string(Icon.Width) + "x" +
           std::to_string(Icon.Height);
  return {};
}

}  // namespace

std::string FuzzOne(std::string_view Input) {
  std::string Fault = FuzzDescription(Input);
  if (Fault.empty()) Fault = FuzzIcon(Input);
  return Fault;
}
