// The page's half of the web window system, linked in with --js-library: a form
// is a region of the page (caption, canvas, resize grip), a button a real
// <button>, the error box a modal <dialog>. The C++ half calls the web_*
// functions here; the page calls back the exported ones of WindowSystem.cpp.
//
// Places and sizes from C++ are device pixels, but for a form's own, which are
// CSS pixels: at devicePixelRatio N the program sees a screen of N x 96 dpi,
// and the canvas's backing store has one pixel per device pixel, so each write
// lands on exactly one of them.

mergeInto(LibraryManager.library, {
  $WebPage__postset: 'WebPage.program = typeof document != "undefined" && document.currentScript ? ' +
                     'document.currentScript.src : "parabola.js";',
  $WebPage: {
    // Only plain data and function expressions here: the library is written
    // out as source text.
    forms: {},    // id -> form
    buttons: {},  // id -> <button>
    program: '',
    ratio: () => window.devicePixelRatio || 1,
    // The frame around the client area, in CSS pixels.
    frame: { border: 4, caption: 22 },
    css: px => `${px / (window.devicePixelRatio || 1)}px`,
    rgb: colour => [colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff],
    fontOf: (px, family) => `${px / (window.devicePixelRatio || 1)}px "${family}", sans-serif`,
    element: function (tag, className, parent) {
      const e = document.createElement(tag);
      if (className) e.className = className;
      if (parent) parent.appendChild(e);
      return e;
    },

    // The largest backing store per side: the size every engine we run in
    // allocates and draws a canvas of (their own limits are larger but vary).
    // A client larger than this shows its first part; the rest stays background.
    maxSide: 8192,

    // The CSS pixels that are a whole number of device pixels at this ratio
    // come every `grid` CSS pixels (1 at ratio 1, 2, 3; 4 at 1.25; 8 at 2.625).
    grid: function (ratio) {
      for (let q = 1; q <= 64; ++q)
        if (Math.abs(q * ratio - Math.round(q * ratio)) < 1e-6 * q) return q;
      return 1;
    },

    // The form where its stored place asks for, inside the viewport, on a
    // device pixel, and moved by less than one of them so that the client's
    // corner is on one too: the browser rounds the frame's parts to device
    // pixels its own way, and a canvas that starts between two of them is
    // blended over both.
    place: function (form) {
      const e = form.element, ratio = WebPage.ratio(), q = WebPage.grid(ratio);
      const nudge = form.nudge && form.nudge.ratio === ratio ? form.nudge : { x: 0, y: 0 };
      const snap = (at, room) => {
        const grid = Math.round(Math.max(0, Math.min(at, room)) / q) * q;
        return grid > room && grid >= q ? grid - q : grid;
      };
      e.style.left = `${(form.maximised ? 0 : snap(form.left, window.innerWidth - form.width)) + nudge.x}px`;
      e.style.top = `${(form.maximised ? 0 : snap(form.top, window.innerHeight - form.height)) + nudge.y}px`;
      // The frame's border and caption bar a whole number of device pixels
      // thick, as a desktop's are: the client then starts on a device pixel
      // wherever the form does, whichever way the browser rounds.
      const whole = css => `${Math.max(1, Math.round(css * ratio)) / ratio}px`;
      e.style.borderWidth = whole(WebPage.frame.border);
      const caption = e.querySelector('.caption');
      if (caption) caption.style.height = caption.style.lineHeight = whole(WebPage.frame.caption);
    },

    // A screen narrower or shorter than the form (a phone) shows it
    // maximised, as a launcher's request would: it fills the viewport, its
    // caption stays, it has no grip. A screen that grows to hold it again
    // (turned sideways) gives it back its size, unless the user maximised it.
    screen: function (form) {
      const maximised = WebPage.tooSmall(form) || !!form.userMaximised;
      if (maximised) {
        if (!form.maximised) form.restored = { width: form.width, height: form.height };
        form.maximised = true;
        form.width = window.innerWidth;
        form.height = window.innerHeight;
      } else if (form.maximised) {
        form.maximised = false;
        WebPage.resize(form, form.restored.width, form.restored.height);
      }
      form.element.classList.toggle('maximised', maximised);
      WebPage.place(form);
    },

    // A media query asks of the screen's own width: a phone's browser
    // widens the page's viewport to whatever overflows it.
    tooSmall: function (form) {
      return matchMedia(`(max-width: ${form.own.width - 0.02}px), (max-height: ${form.own.height - 0.02}px)`).matches;
    },

    // A double click on the caption bar maximises the form, and restores it,
    // as on a desktop; where the screen is too small for it, it stays maximised.
    toggleMaximised: function (form) {
      if (WebPage.tooSmall(form)) return;
      form.userMaximised = !form.userMaximised;
      WebPage.screen(form);
      WebPage.fit(form);
      WebPage.present(form);
    },

    // Where the browser laid the client out: the part of a device pixel by
    // which it missed one is taken off the form's place.
    align: function (form) {
      const ratio = WebPage.ratio(), box = form.canvas.getBoundingClientRect();
      const miss = v => v * ratio - Math.round(v * ratio);
      const x = miss(box.left), y = miss(box.top);
      if (Math.abs(x) < 1 / 64 && Math.abs(y) < 1 / 64) return;
      const was = form.nudge && form.nudge.ratio === ratio ? form.nudge : { x: 0, y: 0 };
      form.nudge = { ratio, x: was.x - x / ratio, y: was.y - y / ratio };
      WebPage.place(form);
    },

    // The client area's size in CSS pixels, from the outer size: known
    // without asking the browser for a layout.
    clientCss: function (form) {
      const frame = WebPage.frame;
      return { width: Math.max(0, form.width - 2 * frame.border),
               height: Math.max(0, form.height - 2 * frame.border - frame.caption) };
    },

    // The canvas's device-pixel box: as the browser measured it last, while
    // the client and ratio are those it measured; else as it will be, the
    // client's corner being on a device pixel.
    deviceBox: function (form) {
      const ratio = WebPage.ratio(), css = WebPage.clientCss(form), m = form.measured;
      const box = m && m.ratio === ratio && m.css.width === css.width && m.css.height === css.height
        ? m : { width: Math.round(css.width * ratio), height: Math.round(css.height * ratio) };
      return { width: Math.max(1, Math.min(WebPage.maxSide, box.width)),
               height: Math.max(1, Math.min(WebPage.maxSide, box.height)) };
    },

    // The client area's canvas at the size the client has now, keeping what
    // was drawn where the old and new sizes overlap; the rest is background.
    fit: function (form) {
      const canvas = form.canvas, { width, height } = WebPage.deviceBox(form);
      if (canvas.width === width && canvas.height === height && form.sized) return;
      form.sized = true;
      // A new canvas is clear, and the client's background shows through it:
      // only what was drawn needs copying to the screen.
      form.dirty = null;
      const old = form.drawn && form.image;
      form.image = null;
      canvas.width = width;
      canvas.height = height;
      if (old) {
        const image = WebPage.image(form), now = new Uint32Array(image.data.buffer), was = new Uint32Array(old.data.buffer);
        const w = Math.min(width, old.width), h = Math.min(height, old.height);
        for (let y = 0; y < h; ++y) now.set(was.subarray(y * old.width, y * old.width + w), y * width);
        form.dirty = { x0: 0, y0: 0, x1: w, y1: h };
      }
      // The canvas fills the client (as far as the bound allows) in CSS; its
      // backing store follows the device pixels the browser gives that box.
      const ratio = WebPage.ratio();
      canvas.style.maxWidth = `${WebPage.maxSide / ratio}px`;
      canvas.style.maxHeight = `${WebPage.maxSide / ratio}px`;
    },

    // The browser's own count of the canvas's device pixels, where it gives
    // one (a fractional ratio rounds the client's edges its own way), else
    // the CSS size times the ratio.
    observe: function (form) {
      if (typeof ResizeObserver == 'undefined') return;
      const observer = new ResizeObserver(entries => {
        const entry = entries[entries.length - 1], ratio = WebPage.ratio();
        const device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
        const content = entry.contentBoxSize && entry.contentBoxSize[0];
        if (!content) return;
        const css = WebPage.clientCss(form);
        let width = Math.round(content.inlineSize * ratio), height = Math.round(content.blockSize * ratio);
        // A browser that emulates a ratio may count device pixels at another
        // one: its count is taken only where it agrees with the ratio.
        if (device && Math.abs(device.inlineSize - width) <= 1 && Math.abs(device.blockSize - height) <= 1) {
          width = device.inlineSize;
          height = device.blockSize;
        }
        if (!(width >= 0 && height >= 0)) return;
        form.measured = { ratio, css, width, height };
        WebPage.align(form);
        WebPage.fit(form);
        WebPage.present(form);
      });
      try {
        observer.observe(form.canvas, { box: 'device-pixel-content-box' });
      } catch (e) {
        observer.observe(form.canvas);
      }
    },

    // The pixels behind the canvas, made when first asked for: a form that is
    // only shown needs none.
    image: function (form) {
      if (!form.image) {
        form.image = new ImageData(form.canvas.width, form.canvas.height);
        new Uint32Array(form.image.data.buffer).fill(form.background);
      }
      return form.image;
    },

    // The outer size in CSS pixels.
    resize: function (form, width, height) {
      const frame = WebPage.frame, most = Math.floor(WebPage.maxSide / WebPage.ratio());
      form.width = Math.min(width, most + 2 * frame.border);
      form.height = Math.min(height, most + 2 * frame.border + frame.caption);
      form.element.style.width = `${form.width}px`;
      form.element.style.height = `${form.height}px`;
    },

    present: function (form) {
      const d = form.dirty;
      if (!d) return;
      form.dirty = null;
      form.context = form.context || form.canvas.getContext('2d');
      form.context.putImageData(form.image, 0, 0, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
    },

    // A change of devicePixelRatio (zoom, another screen) reaches each form;
    // a media query on the ratio as it is now fires once, so each change
    // arms the next.
    watchRatio: function () {
      const query = matchMedia(`(resolution: ${WebPage.ratio()}dppx)`);
      query.addEventListener('change', () => {
        WebPage.watchRatio();
        Object.keys(WebPage.forms).forEach(id => _web_form_density_changed(Number(id)));
      }, { once: true });
    },

    // The user drags the grip: the outer size follows, the client with it.
    grip: function (form, grip) {
      grip.addEventListener('pointerdown', down => {
        if (down.button !== 0) return;
        down.preventDefault();
        grip.setPointerCapture(down.pointerId);
        const start = { x: down.clientX, y: down.clientY, width: form.width, height: form.height };
        const frame = WebPage.frame;
        const move = e => {
          WebPage.resize(form, Math.max(2 * frame.border + 16, Math.round(start.width + e.clientX - start.x)),
                         Math.max(2 * frame.border + frame.caption + 16, Math.round(start.height + e.clientY - start.y)));
          WebPage.fit(form);
          WebPage.present(form);
        };
        const up = () => {
          grip.removeEventListener('pointermove', move);
          grip.removeEventListener('pointerup', up);
          grip.removeEventListener('pointercancel', up);
        };
        grip.addEventListener('pointermove', move);
        grip.addEventListener('pointerup', up);
        grip.addEventListener('pointercancel', up);
      });
    },
  },

  web_program_path__deps: ['$WebPage'],
  web_program_path: function (buffer, size) {
    stringToUTF8(WebPage.program, buffer, size);
  },

  // The person's wishes as the media queries say them, followed by listeners.
  web_desktop_palette__deps: ['$WebPage'],
  web_desktop_palette: function (colours) {
    const matches = query => matchMedia(query).matches;
    if (!WebPage.paletteWatched) {
      WebPage.paletteWatched = true;
      ['(prefers-color-scheme: dark)', '(prefers-contrast: more)', '(forced-colors: active)'].forEach(query =>
        matchMedia(query).addEventListener('change', () => _web_palette_changed()));
    }
    if (matches('(forced-colors: active)')) {
      // The CSS system colours as this browser resolves them, on an element
      // the forced colours leave alone.
      const probe = WebPage.element('div', '', document.body);
      probe.style.cssText = 'position: absolute; visibility: hidden; forced-color-adjust: none; ' +
                            'background-color: Canvas; color: CanvasText';
      const style = getComputedStyle(probe);
      const bgr = text => {
        const [r, g, b] = (text.match(/\d+(\.\d+)?/g) || [0, 0, 0]).map(Number);
        return (r | (g << 8) | (b << 16)) >>> 0;
      };
      HEAPU32[colours >> 2] = bgr(style.backgroundColor);
      HEAPU32[(colours >> 2) + 1] = bgr(style.color);
      probe.remove();
      return 4;
    }
    const dark = matches('(prefers-color-scheme: dark)');
    return matches('(prefers-contrast: more)') ? (dark ? 3 : 2) : (dark ? 1 : 0);
  },

  web_use_palette__deps: ['$WebPage'],
  web_use_palette: function (face, text, light, shadow, dark, caption, captionText) {
    const style = document.documentElement.style, css = c => `rgb(${WebPage.rgb(c).join(',')})`;
    Object.entries({ face, text, light, shadow, dark, caption, 'caption-text': captionText })
      .forEach(([name, colour]) => style.setProperty(`--${name}`, css(colour)));
  },

  web_set_form_face__deps: ['$WebPage', 'web_clear_form'],
  web_set_form_face: function (id, background) {
    const form = WebPage.forms[id];
    form.background = 0xff000000 | background;
    form.client.style.background = `rgb(${WebPage.rgb(background).join(',')})`;
    _web_clear_form(id);
  },

  web_pixel_ratio__deps: ['$WebPage'],
  web_pixel_ratio: function () {
    return WebPage.ratio();
  },

  // Width, ascent and descent of a line, in device pixels, into Out[0..2].
  web_measure_text__deps: ['$WebPage'],
  web_measure_text: function (fontPx, family, text, out) {
    if (!WebPage.measure) WebPage.measure = document.createElement('canvas').getContext('2d');
    const context = WebPage.measure;
    context.font = WebPage.fontOf(fontPx, UTF8ToString(family));
    const m = context.measureText(UTF8ToString(text));
    const ratio = WebPage.ratio();
    HEAP32[out >> 2] = Math.round(m.width * ratio);
    HEAP32[(out >> 2) + 1] = Math.ceil(m.fontBoundingBoxAscent * ratio);
    HEAP32[(out >> 2) + 2] = Math.ceil(m.fontBoundingBoxDescent * ratio);
  },

  // A hidden form of the outer size given in CSS pixels (the stored size, which
  // a page keeps at every pixel ratio), placed where the stored place allows.
  web_create_form__deps: ['$WebPage'],
  web_create_form: function (id, caption, left, top, width, height, sizeIsClientSize, background, fontPx, family) {
    const form = { id, background: 0xff000000 | background };
    if (sizeIsClientSize) {
      width += 2 * WebPage.frame.border;
      height += 2 * WebPage.frame.border + WebPage.frame.caption;
    }
    // The page's own picture of its main form, painted before the code came
    // in, becomes the first form: the same element, so nothing flickers, and
    // its button stays the button (with the keyboard, and any press on it
    // kept to be carried out once the form is shown).
    const first = !WebPage.started && document.getElementById('first-form');
    WebPage.started = true;
    let e;
    if (first) {
      form.early = typeof Module.stopEarly == 'function' ? Module.stopEarly() : [];
      form.earlyButton = first.querySelector('button');
      first.replaceChildren();
      ['id', 'style', 'aria-labelledby'].forEach(name => first.removeAttribute(name));
      e = form.element = first;
    } else {
      e = form.element = WebPage.element('section', 'form', document.body);
      e.hidden = true;
    }
    form.left = left;
    form.top = top;
    form.own = { width, height };
    WebPage.resize(form, width, height);
    WebPage.screen(form);
    e.style.font = WebPage.fontOf(fontPx, UTF8ToString(family));
    const title = WebPage.element('div', 'caption', e);
    title.id = `form${id}-caption`;
    title.textContent = UTF8ToString(caption);
    e.setAttribute('aria-labelledby', title.id);
    // A press on the caption bar keeps the keyboard where it was, and
    // selects no text, as a desktop's title bar.
    title.addEventListener('mousedown', event => event.preventDefault());
    title.addEventListener('dblclick', event => {
      if (event.button !== 0) return;
      event.preventDefault();
      WebPage.toggleMaximised(form);
    });
    form.client = WebPage.element('div', 'client', e);
    form.client.style.background = `rgb(${WebPage.rgb(background).join(',')})`;
    form.canvas = WebPage.element('canvas', '', form.client);
    // Said once the drawing changes, after what the person is hearing.
    form.spoken = WebPage.element('div', 'spoken', e);
    form.spoken.setAttribute('aria-live', 'polite');
    WebPage.observe(form);
    // A press on the client keeps the keyboard where it was, as on a desktop
    // where the form hands it to its button.
    form.client.addEventListener('mousedown', event => { if (event.target === form.canvas) event.preventDefault(); });
    // Keys the browser's buttons do not take: Enter outside a button, Escape.
    e.addEventListener('keydown', event => {
      const escape = event.key === 'Escape';
      if (!escape && (event.key !== 'Enter' || event.target.tagName === 'BUTTON')) return;
      event.preventDefault();
      _web_form_key(id, escape);
    });
    WebPage.grip(form, WebPage.element('div', 'grip', e));
    WebPage.place(form);
    if (!WebPage.watching) {
      WebPage.watching = true;
      WebPage.watchRatio();
      window.addEventListener('resize', () => Object.values(WebPage.forms).forEach(WebPage.screen));
    }
    WebPage.forms[id] = form;
  },

  web_set_form_font__deps: ['$WebPage'],
  web_set_form_font: function (id, fontPx, family) {
    WebPage.forms[id].element.style.font = WebPage.fontOf(fontPx, UTF8ToString(family));
  },

  // The backing store again, at the ratio as it is now, all background: what
  // was drawn at another ratio would not land on this one's device pixels.
  web_clear_form__deps: ['$WebPage'],
  web_clear_form: function (id) {
    const form = WebPage.forms[id];
    form.drawn = false;
    form.sized = false;
    WebPage.place(form);
    WebPage.fit(form);
  },

  web_show_form__deps: ['$WebPage'],
  web_show_form: function (id) {
    const form = WebPage.forms[id];
    form.element.hidden = false;
    document.title = form.element.querySelector('.caption').textContent;
    WebPage.fit(form);
    WebPage.present(form);
    // What was pressed before the program ran, in order, once, after the
    // start has finished.
    const early = form.early;
    form.early = null;
    if (early && early.length)
      setTimeout(() => early.forEach(what => {
        if (!WebPage.forms[id]) return;
        if (what === 'click') {
          if (form.earlyButtonId !== undefined && WebPage.buttons[form.earlyButtonId]) _web_button_click(form.earlyButtonId);
        } else {
          _web_form_key(id, what === 'Escape');
        }
      }), 0);
  },

  web_hide_form__deps: ['$WebPage'],
  web_hide_form: function (id) {
    WebPage.forms[id].element.hidden = true;
  },

  web_destroy_form__deps: ['$WebPage'],
  web_destroy_form: function (id) {
    WebPage.forms[id].element.remove();
    delete WebPage.forms[id];
  },

  web_client_width__deps: ['$WebPage'],
  web_client_width: function (id) {
    const form = WebPage.forms[id];
    WebPage.fit(form);
    return form.canvas.width;
  },

  web_client_height__deps: ['$WebPage'],
  web_client_height: function (id) {
    const form = WebPage.forms[id];
    WebPage.fit(form);
    return form.canvas.height;
  },

  // Into the backing store; the screen gets it at web_present.
  web_set_pixel__deps: ['$WebPage'],
  web_set_pixel: function (id, x, y, colour) {
    const form = WebPage.forms[id], image = WebPage.image(form);
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    new Uint32Array(image.data.buffer)[y * image.width + x] = 0xff000000 | colour;
    form.drawn = true;
    if (!form.dirty) form.dirty = { x0: x, y0: y, x1: x + 1, y1: y + 1 };
    const d = form.dirty;
    d.x0 = Math.min(d.x0, x);
    d.y0 = Math.min(d.y0, y);
    d.x1 = Math.max(d.x1, x + 1);
    d.y1 = Math.max(d.y1, y + 1);
  },

  web_get_pixel__deps: ['$WebPage'],
  web_get_pixel: function (id, x, y) {
    const image = WebPage.image(WebPage.forms[id]);
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
    return new Uint32Array(image.data.buffer)[y * image.width + x] & 0xffffff;
  },

  // The canvas is an image named by the drawing's words while it shows one;
  // the live region says them again at each new drawing (a space more or
  // less, so that the same words are news too), never before the first.
  web_describe_form__deps: ['$WebPage'],
  web_describe_form: function (id, utf8) {
    const form = WebPage.forms[id], text = UTF8ToString(utf8), canvas = form.canvas;
    if (text) {
      canvas.setAttribute('role', 'img');
      canvas.setAttribute('aria-label', text);
      form.said = !form.said;
      form.spoken.textContent = form.said ? text : `${text}\u00a0`;
    } else {
      canvas.removeAttribute('role');
      canvas.removeAttribute('aria-label');
    }
  },

  web_present__deps: ['$WebPage'],
  web_present: function () {
    Object.values(WebPage.forms).forEach(WebPage.present);
  },

  // Place and size in device pixels of the form's client area.
  web_create_button__deps: ['$WebPage', 'web_place_button'],
  web_create_button: function (formId, id, caption, left, top, width, height, tabIndex) {
    const form = WebPage.forms[formId], text = UTF8ToString(caption);
    let button = form.earlyButton;
    if (button && button.textContent === text) {
      form.earlyButton = null;
      form.earlyButtonId = id;
      button.removeAttribute('style');
      form.client.appendChild(button);
    } else {
      button = WebPage.element('button', '', form.client);
      button.type = 'button';
      button.textContent = text;
    }
    // Read in the voice of its words where the page's own are another
    // language's: a caption in Cyrillic is taken for Russian.
    if (/[\u0400-\u04ff]/.test(button.textContent)) button.lang = 'ru';
    WebPage.buttons[id] = button;
    _web_place_button(id, left, top, width, height);
    if (tabIndex >= 0) button.tabIndex = 0;
    button.addEventListener('click', () => _web_button_click(id));
  },

  web_place_button__deps: ['$WebPage'],
  web_place_button: function (id, left, top, width, height) {
    const css = WebPage.css;
    Object.assign(WebPage.buttons[id].style, { left: css(left), top: css(top), width: css(width), height: css(height) });
  },

  web_destroy_button__deps: ['$WebPage'],
  web_destroy_button: function (id) {
    WebPage.buttons[id].remove();
    delete WebPage.buttons[id];
  },

  web_focus_button__deps: ['$WebPage'],
  web_focus_button: function (id) {
    // A keyboard user sees where the keys go from the start: a focus given
    // by a script shows its ring only when asked to.
    WebPage.buttons[id].focus({ focusVisible: true });
  },

  // Modal over the whole page; the keyboard goes back where it was when it closes.
  web_show_error_box__deps: ['$WebPage'],
  web_show_error_box: function (title, message) {
    const box = WebPage.element('dialog', 'errorbox', document.body);
    const caption = WebPage.element('div', 'caption', box);
    WebPage.boxes = (WebPage.boxes || 0) + 1;
    caption.id = `errorbox${WebPage.boxes}`;
    caption.textContent = UTF8ToString(title);
    box.setAttribute('aria-labelledby', caption.id);
    box.setAttribute('role', 'alertdialog');
    const body = WebPage.element('div', 'body', box);
    const icon = WebPage.element('div', 'stop', body);
    icon.setAttribute('aria-hidden', 'true');
    icon.textContent = '\u00d7';
    const text = WebPage.element('p', '', body);
    text.id = `${caption.id}-message`;
    text.textContent = UTF8ToString(message);
    box.setAttribute('aria-describedby', text.id);
    const form = WebPage.element('form', '', box);
    form.method = 'dialog';
    WebPage.element('button', '', form).textContent = 'OK';
    const focused = document.activeElement;
    box.addEventListener('close', () => {
      box.remove();
      if (focused && focused.isConnected) focused.focus();
    });
    box.showModal();
  },
});
