#include "Reader.h"

#include "Controls.h"

namespace {

[[noreturn]] void Fail(int Line, const std::string& Message) {
  throw EReadError("line " + std::to_string(Line) + ": " + Message);
}

void ApplyProperties(TComponent& Root, TComponent& Target, const TDescription& D) {
  for (const TDescribedProperty& P : D.Properties) {
    try {
      if (Target.HasEvent(P.Name)) {
        const std::string& Handler = P.Value.AsIdentifier();
        TNotifyEvent Method = Root.FindMethod(Handler);
        if (!Method) throw EReadError("no handler named " + Handler + " in " + Root.ClassName());
        Target.SetEvent(P.Name, std::move(Method));
      } else {
        Target.SetProperty(P.Name, P.Value);
      }
    } catch (const EReadError& E) {
      Fail(P.Value.Line, E.what());
    }
  }
}

// Depth counts the levels down to D, the root's being 1; a tree built by hand
// can be deeper than any the parser gives.
void ApplyChildren(TComponent& Root, TComponent& Parent, const TDescription& D, int Depth) {
  for (const TDescription& Child : D.Children) {
    if (Depth >= MaxObjectDepth)
      Fail(Child.Line, "objects nested more than " + std::to_string(MaxObjectDepth) + " deep");
    const TComponentFactory* Factory = FindClass(Child.ClassName);
    if (!Factory) Fail(Child.Line, "unknown class " + Child.ClassName);
    TComponent* C = (*Factory)(&Root);  // the root owns it from here on
    C->Name = Child.Name;
    auto* Control = dynamic_cast<TControl*>(C);
    if (auto* ParentControl = dynamic_cast<TControl*>(&Parent); Control && ParentControl) {
      if (!ParentControl->AcceptsControls())
        Fail(Child.Line, Child.Name + " cannot be placed inside " + D.Name + ", a " + D.ClassName +
                             ", which holds no controls");
      Control->SetParent(ParentControl);
    }
    if (const auto* Field = Root.FindField(Child.Name)) {
      try {
        (*Field)(C);
      } catch (const EReadError& E) {
        Fail(Child.Line, Child.Name + " is " + E.what());
      }
    }
    ApplyProperties(Root, *C, Child);
    ApplyChildren(Root, *C, Child, Depth + 1);
  }
}

}  // namespace

void ReadComponent(TComponent& Root, const TDescription& D) {
  if (D.ClassName != Root.ClassName())
    Fail(D.Line, "expected an object of class " + Root.ClassName() + ", found " + D.ClassName);
  Root.Name = D.Name;
  ApplyProperties(Root, Root, D);
  ApplyChildren(Root, Root, D, 1);
}
