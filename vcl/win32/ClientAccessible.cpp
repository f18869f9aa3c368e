#include "ClientAccessible.h"

#include <oleacc.h>

#include <new>

#include "Accessible.h"
#include "FormWindow.h"

namespace {

template <class F>
F Named(HMODULE Module, const char* Name) {
  return Module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Module, Name))) : nullptr;
}

// Loaded when a reader first asks: a program that no reader looks at never
// loads the system's accessibility library nor joins COM for it.
struct TOleacc {
  decltype(&CreateStdAccessibleObject) CreateStd = nullptr;
  decltype(&LresultFromObject) Lresult = nullptr;
  decltype(&SysAllocStringLen) AllocString = nullptr;
};

const TOleacc* Oleacc() {
  static const TOleacc Loaded = [] {
    TOleacc Api;
    HMODULE Com = LoadLibraryW(L"ole32.dll");
    HMODULE Automation = LoadLibraryW(L"oleaut32.dll");
    HMODULE Acc = LoadLibraryW(L"oleacc.dll");
    // A reader in another process reaches the object through the thread's
    // apartment, kept for the program's life since a reader may hold the
    // object to its end. One made already (of any kind) serves as well.
    const auto Initialize = Named<decltype(&CoInitializeEx)>(Com, "CoInitializeEx");
    if (!Initialize) return Api;
    const HRESULT Joined = Initialize(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(Joined) && Joined != RPC_E_CHANGED_MODE) return Api;
    Api.AllocString = Named<decltype(&SysAllocStringLen)>(Automation, "SysAllocStringLen");
    Api.Lresult = Named<decltype(&LresultFromObject)>(Acc, "LresultFromObject");
    Api.CreateStd = Named<decltype(&CreateStdAccessibleObject)>(Acc, "CreateStdAccessibleObject");
    return Api;
  }();
  return Loaded.CreateStd && Loaded.Lresult && Loaded.AllocString ? &Loaded : nullptr;
}

// The drawing's words while the window is still one of our forms'.
std::wstring DrawingWords(HWND Window) {
  TWinFormWindow* Form = TWinFormWindow::Of(Window);
  return Form ? ToUtf16(TAccessible::DrawingOf(Form->Form).Description()) : std::wstring();
}

bool IsSelf(const VARIANT& Child) { return Child.vt == VT_I4 && Child.lVal == CHILDID_SELF; }

// The system's object for the client area, answering for it in all but the
// description. The form is found again by its window at each call: a reader
// may keep the object after the form has gone.
class TClientObject final : public IAccessible, public IOleWindow {
public:
  TClientObject(HWND AWindow, IAccessible* AStandard, const TOleacc& AApi)
      : Window(AWindow), Standard(AStandard), Api(AApi) {}
  TClientObject(const TClientObject&) = delete;
  TClientObject& operator=(const TClientObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Id, void** Out) override {
    if (!Out) return E_POINTER;
    if (Id == __uuidof(IUnknown) || Id == __uuidof(IDispatch) || Id == __uuidof(IAccessible))
      *Out = static_cast<IAccessible*>(this);
    else if (Id == __uuidof(IOleWindow))
      *Out = static_cast<IOleWindow*>(this);
    else {
      *Out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&References)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG Left = InterlockedDecrement(&References);
    if (Left == 0) delete this;
    return static_cast<ULONG>(Left);
  }

  // A reader that asks by name gets the same description as one that calls.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* Count) override { return Standard->GetTypeInfoCount(Count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT Index, LCID Locale, ITypeInfo** Info) override {
    return Standard->GetTypeInfo(Index, Locale, Info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID Id, LPOLESTR* Names, UINT Count, LCID Locale,
                                          DISPID* Ids) override {
    return Standard->GetIDsOfNames(Id, Names, Count, Locale, Ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID Member, REFIID Id, LCID Locale, WORD Flags, DISPPARAMS* Params,
                                   VARIANT* Result, EXCEPINFO* Exception, UINT* BadArgument) override {
    ITypeInfo* Info = nullptr;
    if (FAILED(Standard->GetTypeInfo(0, Locale, &Info)) || !Info)
      return Standard->Invoke(Member, Id, Locale, Flags, Params, Result, Exception, BadArgument);
    const HRESULT R =
        Info->Invoke(static_cast<IAccessible*>(this), Member, Flags, Params, Result, Exception, BadArgument);
    Info->Release();
    return R;
  }

  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Child, BSTR* Out) override {
    if (!Out) return E_POINTER;
    if (IsSelf(Child)) try {
        const std::wstring Words = DrawingWords(Window);
        if (!Words.empty()) {
          *Out = Api.AllocString(Words.data(), static_cast<UINT>(Words.size()));
          return *Out ? S_OK : E_OUTOFMEMORY;
        }
      } catch (...) {
        return E_FAIL;  // nothing thrown may cross into the reader
      }
    return Standard->get_accDescription(Child, Out);
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** Parent) override { return Standard->get_accParent(Parent); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* Count) override { return Standard->get_accChildCount(Count); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Child, IDispatch** Out) override {
    return Standard->get_accChild(Child, Out);
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Out) override { return Standard->get_accName(Child, Out); }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Child, BSTR* Out) override {
    return Standard->get_accValue(Child, Out);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Child, VARIANT* Out) override {
    return Standard->get_accRole(Child, Out);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT Child, VARIANT* Out) override {
    return Standard->get_accState(Child, Out);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT Child, BSTR* Out) override { return Standard->get_accHelp(Child, Out); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* File, VARIANT Child, long* Topic) override {
    return Standard->get_accHelpTopic(File, Child, Topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT Child, BSTR* Out) override {
    return Standard->get_accKeyboardShortcut(Child, Out);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* Out) override { return Standard->get_accFocus(Out); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Out) override { return Standard->get_accSelection(Out); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Child, BSTR* Out) override {
    return Standard->get_accDefaultAction(Child, Out);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long Flags, VARIANT Child) override { return Standard->accSelect(Flags, Child); }
  HRESULT STDMETHODCALLTYPE accLocation(long* X, long* Y, long* W, long* H, VARIANT Child) override {
    return Standard->accLocation(X, Y, W, H, Child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long Direction, VARIANT Start, VARIANT* End) override {
    return Standard->accNavigate(Direction, Start, End);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long X, long Y, VARIANT* Out) override {
    return Standard->accHitTest(X, Y, Out);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Child) override { return Standard->accDoDefaultAction(Child); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT Child, BSTR Name) override {
    return Standard->put_accName(Child, Name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT Child, BSTR Value) override {
    return Standard->put_accValue(Child, Value);
  }

  // Where a reader finds the window an object stands for.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* Out) override {
    if (!Out) return E_POINTER;
    *Out = Window;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

private:
  ~TClientObject() { Standard->Release(); }
  LONG References = 1;
  HWND Window;
  IAccessible* Standard;
  const TOleacc& Api;
};

// Windows cannot say whether a reader runs, and one may start at any time:
// the words are kept always, a few hundred pixels noted per press, and each
// change is announced, which costs nothing while no reader hooks the event.
class TDrawingEvents final : public TAccessibilityListener {
public:
  ~TDrawingEvents() override {
    if (AccessibilityListener == this) AccessibilityListener = nullptr;
  }
  void Notify(const TAccessible& Object, TAccessibleEvent Event, bool) override {
    if (Event != TAccessibleEvent::DescriptionChanged || Object.Kind() != TAccessible::TKind::Drawing) return;
    TForm* Form = Object.Form();
    const auto* Window = Form ? static_cast<TWinFormWindow*>(Form->FormDriver()) : nullptr;
    if (Window && Window->Handle) PostMessageW(Window->Handle, WordsChangedMessage, 0, 0);
  }
};

}  // namespace

LRESULT ClientAccessibleObject(HWND Form, WPARAM W) {
  const TOleacc* Api = Oleacc();
  if (!Api) return 0;
  IAccessible* Standard = nullptr;
  if (FAILED(Api->CreateStd(Form, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&Standard))) ||
      !Standard)
    return 0;
  auto* Object = new (std::nothrow) TClientObject(Form, Standard, *Api);
  if (!Object) {
    Standard->Release();
    return 0;
  }
  // The reader holds its own reference once the object is handed over.
  const LRESULT Answer = Api->Lresult(__uuidof(IAccessible), W, static_cast<IAccessible*>(Object));
  Object->Release();
  return Answer > 0 ? Answer : 0;
}

void AnnounceWordsChanged(HWND Form) {
  NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, Form, OBJID_CLIENT, CHILDID_SELF);
}

void TellReadersOfDrawings() {
  // Made after the application object, so gone before it: its forms are
  // destroyed with no listener left to tell.
  static TDrawingEvents Events;
  if (!AccessibilityListener) AccessibilityListener = &Events;
}
