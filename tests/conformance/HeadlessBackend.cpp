// The headless window system, in this process: the program's event loop runs
// on a thread of its own and takes the suite's steps as events, one at a time,
// so that the modal error box's loop serves them as the main loop does.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "Application.h"
#include "DesktopPalette.h"
#include "ErrorBox.h"
#include "Headless.h"
#include "PlotFigure.h"
#include "Unit1.h"
// After the form: X's headers, which the screen's types bring, name a macro Button1.
#include "Backend.h"
#undef Button1

namespace {

using namespace std::chrono_literals;

// A window's client area as the screen would show it.
TImage ImageOf(THeadlessForm& W) {
  TImage Image{W.ClientWidth(), W.ClientHeight(), {}};
  for (int Y = 0; Y < Image.H; ++Y)
    for (int X = 0; X < Image.W; ++X) Image.Rgb.push_back(ScreenRgb(W.GetPixel(X, Y)));
  return Image;
}

// Events come from the suite's thread.
class TPostedSystem : public THeadlessWindowSystem {
public:
  using THeadlessWindowSystem::THeadlessWindowSystem;

  void HandleMessage() override {
    std::function<void()> Work;
    {
      std::unique_lock Lock(Mutex);
      if (!Ready.wait_for(Lock, 60s, [this] { return !Queue.empty(); }))
        throw Exception("no step of the suite for a minute");
      Work = std::move(Queue.front());
      Queue.pop_front();
    }
    Application.Guarded(nullptr, Work);
  }

  void Send(std::function<void()> Work) {
    {
      std::lock_guard Lock(Mutex);
      Queue.push_back(std::move(Work));
    }
    Ready.notify_one();
  }

private:
  std::mutex Mutex;
  std::condition_variable Ready;
  std::deque<std::function<void()>> Queue;
};

class THeadlessBackend : public TBackend {
public:
  ~THeadlessBackend() override {
    if (Loop.joinable()) {
      System->Send([] { Application.Terminate(); });
      Loop.join();
    }
  }

  void Start(int Ppi) override {
    auto Made = std::make_unique<TPostedSystem>(Ppi);
    System = Made.get();
    Application.Title = "Failonce";
    Application.Initialize(std::move(Made));
    Application.CreateForm(Form1);
    // The program's own form, with a handler that fails on its first press.
    Form1->Button1->OnClick = [Failed = false](TObject*) mutable {
      if (!std::exchange(Failed, true)) throw EOutOfResources("Error creating window device context");
      PlotFigure(Form1->Canvas);
    };
    Loop = std::thread([] { Application.Run(); });
    Call([] {});
  }

  TImage Client() override {
    TImage Image;
    Call([&] { Image = ImageOf(*System->WindowOf(*Form1)); });
    return Image;
  }

  TRect Button() override {
    TRect R;
    Call([&] { R = {Form1->Button1->Left, Form1->Button1->Top, Form1->Button1->Width, Form1->Button1->Height}; });
    return R;
  }

  void Press() override {
    const TRect B = Button();
    const int X = B.X + B.W / 2, Y = B.Y + B.H / 2;
    // Not waited for: the press may open the box, whose loop runs the next steps.
    System->Send([X, Y] { Application.DispatchInput(*Form1, {TInputKind::PointerDown, X, Y}); });
    System->Send([X, Y] { Application.DispatchInput(*Form1, {TInputKind::PointerUp, X, Y}); });
    Call([] {});
  }

  void ChangePalette(TPaletteKind Kind) override {
    Call([Kind] { DesktopPaletteChanged(Kind); });
  }

  void Cover() override {
    Call([this] { System->WindowOf(*Form1)->Repaint(); });
  }

  void Resize(int Width, int Height) override {
    Call([this, Width, Height] { System->WindowOf(*Form1)->Resize(Width, Height); });
  }

  // The screen's density: every form on it is told.
  void ChangeDensity(int Ppi) override {
    Call([this, Ppi] {
      System->SetNewWindowPixelsPerInch(Ppi);
      System->WindowOf(*Form1)->SetPixelsPerInch(Ppi);
      if (TForm* Box = System->ShownForm(Application.Title)) System->WindowOf(*Box)->SetPixelsPerInch(Ppi);
    });
  }

  std::optional<TBoxLook> Box() override {
    std::optional<TBoxLook> Look;
    Call([&] {
      auto* E = dynamic_cast<TErrorBox*>(System->ShownForm(Application.Title));
      if (!E) return;
      const THeadlessForm& W = *System->WindowOf(*E);
      Look = TBoxLook{W.ClientWidth(), W.ClientHeight(), {E->OK().Left, E->OK().Top, E->OK().Width, E->OK().Height}};
    });
    return Look;
  }

  std::optional<TImage> BoxClient() override {
    std::optional<TImage> Image;
    Call([&] {
      if (TForm* E = System->ShownForm(Application.Title)) Image = ImageOf(*System->WindowOf(*E));
    });
    return Image;
  }

  void CloseBox() override {
    Call([this] {
      if (TForm* Box = System->ShownForm(Application.Title)) {
        auto& E = dynamic_cast<TErrorBox&>(*Box);
        const int X = E.OK().Left + 2, Y = E.OK().Top + 2;
        Application.DispatchInput(E, {TInputKind::PointerDown, X, Y});
        Application.DispatchInput(E, {TInputKind::PointerUp, X, Y});
      }
    });
  }

  std::optional<int> Close() override {
    System->Send([] { Form1->Close(); });
    Loop.join();
    return 0;
  }

private:
  // Runs Work on the program's thread and waits for it.
  void Call(std::function<void()> Work) {
    auto Done = std::make_shared<std::promise<void>>();
    std::future<void> Finished = Done->get_future();
    System->Send([Work = std::move(Work), Done] {
      try {
        Work();
        Done->set_value();
      } catch (...) {
        Done->set_exception(std::current_exception());
      }
    });
    if (Finished.wait_for(60s) != std::future_status::ready) throw std::runtime_error("the program's loop is stuck");
    Finished.get();
  }

  TPostedSystem* System = nullptr;
  std::thread Loop;
};

}  // namespace

std::unique_ptr<TBackend> MakeHeadlessBackend() { return std::make_unique<THeadlessBackend>(); }
