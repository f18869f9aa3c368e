#include "FormWindow.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Application.h"
#include "Button.h"
#include "ImagePainter.h"
#include "StdCtrls.h"

namespace {

// Buffer pixels for a length in surface units, and back, at a scale in 120ths.
int ToBuffer(int Surface, std::uint32_t Scale120) {
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(Surface) * Scale120 / 120)));
}
int ToSurface(int Buffer, std::uint32_t Scale120) {
  return std::max(1, static_cast<int>(std::ceil(static_cast<double>(Buffer) * 120 / Scale120 - 1e-9)));
}
// The longest side in surface units whose buffer the program still makes.
int MaxSurfaceSide(std::uint32_t Scale120) {
  return std::max(1, static_cast<int>(static_cast<std::int64_t>(MaxBufferSide) * 120 / Scale120));
}

bool IsSizeable(const TForm& Form) { return Form.BorderStyle != TFormBorderStyle::bsDialog; }

// Two presses on the title bar within this time and distance (in surface
// units) are a double click.
constexpr std::uint32_t DoubleClickMilliseconds = 500;
constexpr int DoubleClickDistance = 4;

const xdg_surface_listener SurfaceListener = {
    .configure = [](void* Data, xdg_surface*, std::uint32_t Serial) {
      static_cast<TWlFormWindow*>(Data)->SurfaceConfigure(Serial);
    }};

const xdg_toplevel_listener ToplevelListener = {
    .configure =
        [](void* Data, xdg_toplevel*, std::int32_t Width, std::int32_t Height, wl_array* States) {
          bool Activated = false, Maximized = false, Dictated = false, Resizing = false;
          for (auto* State = static_cast<std::uint32_t*>(States->data);
               reinterpret_cast<char*>(State + 1) <= static_cast<char*>(States->data) + States->size; ++State) {
            Activated |= *State == XDG_TOPLEVEL_STATE_ACTIVATED;
            Maximized |= *State == XDG_TOPLEVEL_STATE_MAXIMIZED;
            Resizing |= *State == XDG_TOPLEVEL_STATE_RESIZING;
            for (auto Fixed : {XDG_TOPLEVEL_STATE_MAXIMIZED, XDG_TOPLEVEL_STATE_FULLSCREEN,
                               XDG_TOPLEVEL_STATE_TILED_LEFT, XDG_TOPLEVEL_STATE_TILED_RIGHT,
                               XDG_TOPLEVEL_STATE_TILED_TOP, XDG_TOPLEVEL_STATE_TILED_BOTTOM})
              Dictated |= *State == static_cast<std::uint32_t>(Fixed);
          }
          static_cast<TWlFormWindow*>(Data)->ToplevelConfigure(Width, Height, Activated, Maximized, Dictated,
                                                               Resizing);
        },
    .close = [](void* Data, xdg_toplevel*) { static_cast<TWlFormWindow*>(Data)->ToplevelClose(); },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

const zxdg_toplevel_decoration_v1_listener DecorationListener = {
    .configure = [](void* Data, zxdg_toplevel_decoration_v1*, std::uint32_t Mode) {
      static_cast<TWlFormWindow*>(Data)->DecorationMode(Mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }};

const wl_surface_listener WlSurfaceListener = {
    .enter = [](void* Data, wl_surface*, wl_output* Output) { static_cast<TWlFormWindow*>(Data)->OutputEntered(Output); },
    .leave = [](void* Data, wl_surface*, wl_output* Output) { static_cast<TWlFormWindow*>(Data)->OutputLeft(Output); },
};

const wp_fractional_scale_v1_listener FractionalListener = {
    .preferred_scale = [](void* Data, wp_fractional_scale_v1*, std::uint32_t Scale120) {
      static_cast<TWlFormWindow*>(Data)->PreferredScale(Scale120);
    }};

}  // namespace

TWlFormWindow::TWlFormWindow(TWlConnection& Connection, TForm& AForm, TWlFormWindow* AOwner)
    : Form(AForm), C(Connection), Owner(AOwner), Buffers(C.Shm, [this] {
        // A change that found every buffer held goes out now that one is free.
        if (!Damage.Empty()) C.Post(this, [] {});
      }) {
  Surface = wl_compositor_create_surface(C.Compositor);
  wl_surface_add_listener(Surface, &WlSurfaceListener, this);
  C.Register(Surface, this);
  if (C.Viewporter) Viewport = wp_viewporter_get_viewport(C.Viewporter, Surface);
  if (C.FractionalScale) {
    FractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(C.FractionalScale, Surface);
    wp_fractional_scale_v1_add_listener(FractionalScale, &FractionalListener, this);
  }
  Scale120 = static_cast<std::uint32_t>(120 * C.StartScale());
  Frame.Set(!C.Decorations, Scale(), IsSizeable(Form));
  if (Owner) Owner->Owned.push_back(this);
}

TWlFormWindow::~TWlFormWindow() {
  if (Owner) std::erase(Owner->Owned, this);
  for (TWlFormWindow* Child : Owned) Child->Owner = nullptr;
  C.Unregister(Surface);
  if (Decoration) zxdg_toplevel_decoration_v1_destroy(Decoration);
  if (Toplevel) xdg_toplevel_destroy(Toplevel);
  if (XdgSurface) xdg_surface_destroy(XdgSurface);
  if (FractionalScale) wp_fractional_scale_v1_destroy(FractionalScale);
  if (Viewport) wp_viewport_destroy(Viewport);
  wl_surface_destroy(Surface);
  C.Flush();
}

// The toplevel's role, named and sized, and the first commit that asks the
// compositor for its size.
void TWlFormWindow::MapRequest() {
  XdgSurface = xdg_wm_base_get_xdg_surface(C.WmBase, Surface);
  xdg_surface_add_listener(XdgSurface, &SurfaceListener, this);
  Toplevel = xdg_surface_get_toplevel(XdgSurface);
  xdg_toplevel_add_listener(Toplevel, &ToplevelListener, this);
  xdg_toplevel_set_title(Toplevel, Form.Caption.c_str());
  // The desktop entry's id ties the window to the menu entry and its icon.
  xdg_toplevel_set_app_id(Toplevel, DESKTOP_ENTRY_ID);
  if (Owner && Owner->Toplevel) xdg_toplevel_set_parent(Toplevel, Owner->Toplevel);
  if (C.Decorations) {
    Decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(C.Decorations, Toplevel);
    zxdg_toplevel_decoration_v1_add_listener(Decoration, &DecorationListener, this);
    zxdg_toplevel_decoration_v1_set_mode(Decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
  Configured = HavePending = false;
  wl_surface_commit(Surface);
}

void TWlFormWindow::ToplevelClose() {
  C.Post(this, [this] { Form.Close(); });
}

void TWlFormWindow::Show(TShowCommand Command) {
  if (Mapped) return;
  MapRequest();
  if (Command == TShowCommand::Maximized) xdg_toplevel_set_maximized(Toplevel);
  C.DispatchUntil([this] { return HavePending; });
  ApplyConfigure();
  Mapped = true;
  // A client cannot start minimised; it can ask once it is there.
  if (Command == TShowCommand::MinimizedNoActivate) xdg_toplevel_set_minimized(Toplevel);
  Present();
  C.Flush();
  C.Shown();
}

void TWlFormWindow::Hide() {
  if (!Mapped) return;
  Input({TInputKind::PointerLost});
  wl_surface_attach(Surface, nullptr, 0, 0);
  wl_surface_commit(Surface);
  if (Decoration) zxdg_toplevel_decoration_v1_destroy(Decoration);
  xdg_toplevel_destroy(Toplevel);
  xdg_surface_destroy(XdgSurface);
  Decoration = nullptr;
  Toplevel = nullptr;
  XdgSurface = nullptr;
  Mapped = false;
  C.Flush();
}

// ---- size, scale and frame ----------------------------------------------------

void TWlFormWindow::ToplevelConfigure(int Width, int Height, bool AActivated, bool AMaximized, bool ADictated,
                                      bool AResizing) {
  // Negative is as zero, the size left to us; too large is cut when applied.
  PendingWidth = std::max(0, Width);
  PendingHeight = std::max(0, Height);
  Activated = AActivated;
  Maximized = AMaximized;
  Dictated = ADictated;
  Resizing = AResizing;
}

void TWlFormWindow::SurfaceConfigure(std::uint32_t Serial) {
  PendingSerial = Serial;
  HavePending = true;
  C.Post(this, [this] {
    if (HavePending && Mapped) Refit([this] { ApplyConfigure(); });
  });
}

// A buffer or a font the compositor's size or scale asks for and the program
// cannot make: shown in an error box, whose window would meet the same fate,
// it would come back for ever.
void TWlFormWindow::Refit(const std::function<void()>& Work) {
  try {
    Work();
  } catch (const std::exception& E) {
    C.Fatal(E.what());
  }
}

void TWlFormWindow::DecorationMode(bool ServerSide) { Frame.Set(!ServerSide, Scale(), IsSizeable(Form)); }

void TWlFormWindow::OwnSize(int& Width, int& Height) {
  // A box sized by its contents gets its frame around them, where we draw it.
  const int Extra = Form.SizeIsClientSize;
  Width = ToSurface(Resized ? ResizedWidth : Form.Width + Extra * Frame.Width(), Scale120);
  Height = ToSurface(Resized ? ResizedHeight : Form.Height + Extra * Frame.Height(), Scale120);
  if (std::find(OwnSizes.begin(), OwnSizes.end(), std::pair{Width, Height}) == OwnSizes.end() && OwnSizes.size() < 8)
    OwnSizes.emplace_back(Width, Height);
}

void TWlFormWindow::SetSizeHints(int Width, int Height) {
  if (!IsSizeable(Form)) {
    xdg_toplevel_set_min_size(Toplevel, Width, Height);
    xdg_toplevel_set_max_size(Toplevel, Width, Height);
  } else {
    const int FrameWidth = ToSurface(Frame.Width(), Scale120), FrameHeight = ToSurface(Frame.Height(), Scale120);
    xdg_toplevel_set_min_size(Toplevel, FrameWidth + 1 + (Frame.Drawn() ? 3 * FrameHeight : 0), FrameHeight + 1);
  }
}

// A floating window's size in a configure is the compositor's wish, unless it
// is one the window chose itself since the compositor last gave one: kwin
// repeats the size it last saw, which may be from before a change of scale,
// and that echo must not undo the window's outer size in buffer pixels.
void TWlFormWindow::ApplyConfigure() {
  HavePending = false;
  int Width = PendingWidth, Height = PendingHeight;
  const bool Echo = !Dictated && !Resizing &&
                    std::find(OwnSizes.begin(), OwnSizes.end(), std::pair{Width, Height}) != OwnSizes.end();
  // A box sized by its contents answers an offer of another size with its
  // own, or it would keep that size through every refit.
  const bool Offer = !Dictated && Form.SizeIsClientSize;
  if (Width > 0 && Height > 0 && !Echo && !Offer) {
    OwnSizes.clear();
    if (!Dictated) {
      Resized = true;
      ResizedWidth = ToBuffer(Width, Scale120);
      ResizedHeight = ToBuffer(Height, Scale120);
    }
  } else {
    OwnSize(Width, Height);
  }
  SetSizeHints(Width, Height);
  const int Longest = MaxSurfaceSide(Scale120);
  Reshape(std::min(Width, Longest), std::min(Height, Longest), false);
  xdg_surface_ack_configure(XdgSurface, PendingSerial);
  xdg_surface_set_window_geometry(XdgSurface, 0, 0, SurfaceWidth, SurfaceHeight);
  CommitNeeded = true;
}

void TWlFormWindow::Reshape(int Width, int Height, bool Fresh) {
  const int BufferWidth = ToBuffer(Width, Scale120), BufferHeight = ToBuffer(Height, Scale120);
  SurfaceWidth = Width;
  SurfaceHeight = Height;
  if (Viewported()) {
    wl_surface_set_buffer_scale(Surface, 1);
    wp_viewport_set_destination(Viewport, Width, Height);
  } else {
    wl_surface_set_buffer_scale(Surface, static_cast<std::int32_t>(Scale120 / 120));
  }

  // Every pixel is opaque: the compositor need not blend what lies beneath.
  wl_region* Opaque = wl_compositor_create_region(C.Compositor);
  wl_region_add(Opaque, 0, 0, Width, Height);
  wl_surface_set_opaque_region(Surface, Opaque);
  wl_region_destroy(Opaque);

  if (Fresh || BufferWidth != Image.Width() || BufferHeight != Image.Height()) {
    TPixelImage Old = std::move(Image);
    const TPixelRect OldClient = ClientRect();
    Image = TPixelImage(BufferWidth, BufferHeight, PixelOf(Form.Color));
    const TPixelRect Client = ClientRect();
    // What still fits stays where it was; the rest is painted afresh.
    TPixelRect Kept;
    if (!Fresh && Old.Width() > 0)
      Kept = TPixelRect{Client.X, Client.Y, std::min(OldClient.W, Client.W), std::min(OldClient.H, Client.H)};
    if (!Kept.Empty()) Image.CopyFrom(Old, Kept);
    PaintClient({Client.X + Kept.W, Client.Y, Client.W - Kept.W, Client.H});
    PaintClient({Client.X, Client.Y + Kept.H, Kept.W, Client.H - Kept.H});
  }
  PaintFrame();
  Damage = Image.Bounds();
}

void TWlFormWindow::PaintFrame() {
  if (!Frame.Drawn()) return;
  Frame.Paint(Image, C.Fonts, Form.Caption, Activated, PressedBox);
  // Damage is one rectangle, and the frame's spans all of it.
  Damage = Image.Bounds();
}

void TWlFormWindow::PaintClient(const TPixelRect& Area) {
  const TPixelRect Clip = Area.Intersect(ClientRect());
  if (Clip.Empty()) return;
  Image.Fill(Clip, PixelOf(Form.Color));
  Form.ClientErased(Clip.X - Frame.Left(), Clip.Y - Frame.Top(), Clip.W, Clip.H);
  TImagePainter Painter(Image, C.Fonts, Frame.Left(), Frame.Top(), Clip);
  Form.Paint(Painter);
  for (TWlButton* B : Buttons) {
    const TButton& Button = B->Button();
    if (!Clip.Intersect({Frame.Left() + Button.Left, Frame.Top() + Button.Top, Button.Width, Button.Height}).Empty())
      PaintButton(*B);
  }
  Damage = Damage.Unite(Clip);
}

void TWlFormWindow::PaintButton(TWlButton& B) {
  const TButton& Button = B.Button();
  const TPixelRect Area =
      TPixelRect{Frame.Left() + Button.Left, Frame.Top() + Button.Top, Button.Width, Button.Height}.Intersect(
          ClientRect());
  if (Area.Empty()) return;
  TImagePainter Painter(Image, C.Fonts, Frame.Left() + Button.Left, Frame.Top() + Button.Top, Area);
  B.Face().Paint(Painter);
  Damage = Damage.Unite(Area);
}

void TWlFormWindow::Detach(TWlButton* Button) { std::erase(Buttons, Button); }

void TWlFormWindow::OutputEntered(wl_output* Output) {
  if (std::find(Outputs.begin(), Outputs.end(), Output) == Outputs.end()) Outputs.push_back(Output);
  C.Post(this, [this] { FollowOutputs(); });
}

void TWlFormWindow::OutputLeft(wl_output* Output) {
  std::erase(Outputs, Output);
  C.Post(this, [this] { FollowOutputs(); });
}

void TWlFormWindow::OutputChanged(wl_output* Output, bool Removed) {
  if (std::find(Outputs.begin(), Outputs.end(), Output) == Outputs.end()) return;
  if (Removed) std::erase(Outputs, Output);
  C.Post(this, [this] { FollowOutputs(); });
}

// On no output (off every screen, say) the window keeps the scale it had.
// A window across two outputs of different scale may be on both at the
// smaller scale and on one alone at the larger, as its size follows the
// scale: the compositor's enters and leaves then alternate for ever. The
// third reversal in a row that would lower the scale is not followed, and the
// window settles at the larger; any event that changes nothing ends the run.
void TWlFormWindow::FollowOutputs() {
  if (FractionalScale || Outputs.empty()) return;
  int Largest = 1;
  for (wl_output* O : Outputs) Largest = std::max(Largest, C.ScaleOf(O));
  const auto New = static_cast<std::uint32_t>(120 * Largest);
  if (New == Scale120) {
    Reversals = 0;
    return;
  }
  Reversals = New == ScaleBefore ? Reversals + 1 : 0;
  if (Reversals >= 3 && New < Scale120) return;
  ScaleBefore = Scale120;
  Refit([this, New] { Rescale(New); });
}

void TWlFormWindow::PreferredScale(std::uint32_t New) {
  if (New == 0) return;
  New = std::min<std::uint32_t>(New, 120 * MaxOutputScale);
  // Without a viewport only whole scales can be shown.
  if (!Viewport) New = std::max<std::uint32_t>(120, (New + 60) / 120 * 120);
  C.Post(this, [this, New] { Refit([this, New] { Rescale(New); }); });
}

// A new scale is a new density, which the layer fits the form to.
void TWlFormWindow::Rescale(std::uint32_t New) {
  if (New == Scale120 || New == 0) return;
  Scale120 = New;
  Frame.Set(Frame.Drawn(), Scale(), IsSizeable(Form));
  Form.DensityChanged(PixelsPerInch());
}

// The window keeps its outer size in buffer pixels, unless the compositor
// dictates its size, and everything is painted afresh on a new buffer, so
// what was drawn is gone.
void TWlFormWindow::Refitted() {
  if (!Mapped || SurfaceWidth <= 0) return;
  int Width = SurfaceWidth, Height = SurfaceHeight;
  if (!Dictated) OwnSize(Width, Height);
  SetSizeHints(Width, Height);
  const int Longest = MaxSurfaceSide(Scale120);
  Reshape(std::min(Width, Longest), std::min(Height, Longest), true);
  xdg_surface_set_window_geometry(XdgSurface, 0, 0, SurfaceWidth, SurfaceHeight);
  CommitNeeded = true;
}

// The frame and the client area, its buttons with it, painted afresh on the
// buffer the window has.
void TWlFormWindow::PaletteChanged() {
  if (!Mapped || Image.Width() <= 0) return;
  PaintClient(ClientRect());
  PaintFrame();
  Damage = Image.Bounds();
}

// ---- pixels -------------------------------------------------------------------

void TWlFormWindow::SetPixel(int X, int Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= ClientWidth() || Y >= ClientHeight()) return;
  Image.At(Frame.Left() + X, Frame.Top() + Y) = PixelOf(Color);
  Damage = Damage.Unite({Frame.Left() + X, Frame.Top() + Y, 1, 1});
}

TColor TWlFormWindow::GetPixel(int X, int Y) {
  if (X < 0 || Y < 0 || X >= ClientWidth() || Y >= ClientHeight()) return clBlack;
  return ColorOf(Image.At(Frame.Left() + X, Frame.Top() + Y));
}

std::unique_ptr<TWindowDriver> TWlFormWindow::CreateButton(TButton& Button) {
  auto Driver = std::make_unique<TWlButton>(Button, *this);
  if (Mapped) PaintButton(*Driver);
  return Driver;
}

TObject& TWlFormWindow::Sender() { return Form; }

void TWlFormWindow::Present() {
  if (!Mapped || (Damage.Empty() && !CommitNeeded)) return;
  // When every buffer is held, Damage and CommitNeeded stay as they are, and the release callback
  // from the constructor wakes the loop for another try. Without damage the commit alone goes out.
  if (!Damage.Empty() && !Buffers.Attach(Surface, Image, Damage)) return;
  Damage = {};
  CommitNeeded = false;
  wl_surface_commit(Surface);
}

// ---- input --------------------------------------------------------------------

void TWlFormWindow::Input(const TInputEvent& Event) {
  C.Post(this, [this, Event] { Application.DispatchInput(Form, Event); });
}

int TWlFormWindow::ToPixel(double Units) const {
  const double Bound = 4.0 * MaxBufferSide;
  return static_cast<int>(std::clamp(std::floor(Units * Scale()), -Bound, Bound));
}

void TWlFormWindow::PointerMotion(double X, double Y) {
  PointerX = ToPixel(X);
  PointerY = ToPixel(Y);
  PointerPart = Frame.HitTest(PointerX, PointerY, Image.Width(), Image.Height());
  PrimaryMoved(PointerX, PointerY, PointerPart);
  C.SetCursor(CursorShapeOf(PointerPart), static_cast<int>(std::ceil(Scale())));
}

void TWlFormWindow::PointerButton(std::uint32_t Serial, std::uint32_t Time, std::uint32_t Button, bool Pressed) {
  if (Pressed && Button != BTN_LEFT) TitlePressed = false;
  if (Button == BTN_LEFT) {
    if (Pressed)
      PrimaryDown(Serial, Time, PointerX, PointerY, PointerPart);
    else
      PrimaryUp(PointerX, PointerY, PointerPart);
  } else if (Button == BTN_RIGHT && Pressed && PointerPart == TFramePart::Title && Toplevel) {
    xdg_toplevel_show_window_menu(Toplevel, C.Seat, Serial, 0, 0);
  }
}

void TWlFormWindow::TouchAt(double X, double Y) {
  TouchX = ToPixel(X);
  TouchY = ToPixel(Y);
  TouchPart = Frame.HitTest(TouchX, TouchY, Image.Width(), Image.Height());
}

void TWlFormWindow::TouchDown(std::uint32_t Serial, std::uint32_t Time, double X, double Y) {
  TouchAt(X, Y);
  PrimaryDown(Serial, Time, TouchX, TouchY, TouchPart);
}

void TWlFormWindow::TouchMotion(double X, double Y) {
  TouchAt(X, Y);
  PrimaryMoved(TouchX, TouchY, TouchPart);
}

void TWlFormWindow::TouchUp() { PrimaryUp(TouchX, TouchY, TouchPart); }

// The compositor took the touch for a gesture of its own: nothing is clicked.
void TWlFormWindow::TouchCancel() { PrimaryLost(); }

void TWlFormWindow::PrimaryLost() {
  Input({TInputKind::PointerLost});
  if (PressedBox != TFramePart::Client) {
    PressedBox = TFramePart::Client;
    PaintFrame();
  }
}

void TWlFormWindow::PrimaryMoved(int X, int Y, TFramePart Part) {
  // Over the frame too: a button the pointer holds follows it anywhere.
  Input({TInputKind::PointerMove, X - Frame.Left(), Y - Frame.Top()});
  if (PressedBox != TFramePart::Client && Part != PressedBox) {
    PressedBox = TFramePart::Client;
    PaintFrame();
  }
}

void TWlFormWindow::PrimaryDown(std::uint32_t Serial, std::uint32_t Time, int X, int Y, TFramePart Part) {
  if (Part != TFramePart::Title) TitlePressed = false;
  // A press starts in the client area alone.
  if (Part == TFramePart::Client) {
    Input({TInputKind::PointerDown, X - Frame.Left(), Y - Frame.Top()});
    return;
  }
  if (!Toplevel) return;
  switch (Part) {
    case TFramePart::Title:
      // A second press soon and near the first maximises or restores; any
      // other starts a move.
      if (TitlePressed && Time - TitlePressTime <= DoubleClickMilliseconds &&
          std::abs(X - TitlePressX) <= DoubleClickDistance * Scale() &&
          std::abs(Y - TitlePressY) <= DoubleClickDistance * Scale()) {
        TitlePressed = false;
        if (IsSizeable(Form)) FrameAction(TFramePart::Maximize);
        break;
      }
      TitlePressed = true;
      TitlePressTime = Time;
      TitlePressX = X;
      TitlePressY = Y;
      xdg_toplevel_move(Toplevel, C.Seat, Serial);
      break;
    case TFramePart::Minimize: case TFramePart::Maximize: case TFramePart::Close:
      PressedBox = Part;
      PaintFrame();
      break;
    default: {
      static constexpr std::pair<TFramePart, xdg_toplevel_resize_edge> Edges[] = {
          {TFramePart::Top, XDG_TOPLEVEL_RESIZE_EDGE_TOP},
          {TFramePart::Bottom, XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM},
          {TFramePart::Left, XDG_TOPLEVEL_RESIZE_EDGE_LEFT},
          {TFramePart::Right, XDG_TOPLEVEL_RESIZE_EDGE_RIGHT},
          {TFramePart::TopLeft, XDG_TOPLEVEL_RESIZE_EDGE_TOP_LEFT},
          {TFramePart::TopRight, XDG_TOPLEVEL_RESIZE_EDGE_TOP_RIGHT},
          {TFramePart::BottomLeft, XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_LEFT},
          {TFramePart::BottomRight, XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_RIGHT}};
      for (auto [Edge, Resize] : Edges)
        if (Edge == Part) xdg_toplevel_resize(Toplevel, C.Seat, Serial, Resize);
      break;
    }
  }
}

// A release anywhere ends the press a button holds; on the box pressed, it acts.
void TWlFormWindow::PrimaryUp(int X, int Y, TFramePart Part) {
  Input({TInputKind::PointerUp, X - Frame.Left(), Y - Frame.Top()});
  if (PressedBox == TFramePart::Client) return;
  if (PressedBox == Part && Toplevel) FrameAction(Part);
  PressedBox = TFramePart::Client;
  PaintFrame();
}

void TWlFormWindow::FrameAction(TFramePart Part) {
  if (Part == TFramePart::Close)
    C.Post(this, [this] { Form.Close(); });
  else if (Part == TFramePart::Maximize && Maximized)
    xdg_toplevel_unset_maximized(Toplevel);
  else if (Part == TFramePart::Maximize)
    xdg_toplevel_set_maximized(Toplevel);
  else if (Part == TFramePart::Minimize)
    xdg_toplevel_set_minimized(Toplevel);
}

bool TWlFormWindow::FrameExtents(int& Left, int& Right, int& Top, int& Bottom) {
  if (!Frame.Drawn()) return false;
  Left = Frame.Left();
  Right = Frame.Width() - Frame.Left();
  Top = Frame.Top();
  Bottom = Frame.Height() - Frame.Top();
  return true;
}

bool TWlFormWindow::DrawnTitleBar(TTitleBar& Bar) const {
  if (!Frame.Drawn()) return false;
  const int W = Image.Width();
  auto InClient = [&](const TPixelRect& R) {
    return TTitleBar::TPlace{R.X - Frame.Left(), R.Y - Frame.Top(), R.W, R.H};
  };
  Bar.Caption = InClient(Frame.CaptionPlace(W));
  Bar.Boxes.clear();
  for (TFramePart Part : Frame.Boxes()) {
    const TTitleBox Box = Part == TFramePart::Close      ? TTitleBox::Close
                          : Part == TFramePart::Maximize ? TTitleBox::Maximize
                                                         : TTitleBox::Minimize;
    Bar.Boxes.insert(Bar.Boxes.begin(), {Box, InClient(Frame.Box(Part, W))});
  }
  return true;
}

void TWlFormWindow::PressTitleBox(TTitleBox Box) {
  if (!Frame.Drawn() || !Toplevel) return;
  FrameAction(Box == TTitleBox::Close ? TFramePart::Close
              : Box == TTitleBox::Maximize ? TFramePart::Maximize
                                           : TFramePart::Minimize);
}

void TWlFormWindow::PointerLeave() {
  PrimaryLost();
  PointerPart = TFramePart::Client;
}
