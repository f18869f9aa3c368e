'use strict';
// What the client area must show, for the page's tests in every browser.

const { execFileSync } = require('child_process');

const Background = 0xf0f0f0;  // clBtnFace, 0xRRGGBB

// The figure's writes as the native build makes them: [x, y, 0xRRGGBB].
function figureWrites(executable) {
  return execFileSync(executable, { encoding: 'utf8' }).trim().split('\n').map(line => {
    const [x, y, bgr] = line.split(' ');
    const c = parseInt(bgr, 16);
    return [Number(x), Number(y), ((c & 0xff) << 16) | (c & 0xff00) | (c >> 16)];
  });
}

// What the client area must show: the background, with the writes that fall
// inside Visible (the part of the client that kept its pixels) over it.
// Face: the background's colour, 0xRRGGBB, the light palette's unless given.
function expectedClient(writes, width, height, visible = { width, height }, face = Background) {
  const pixels = new Uint32Array(width * height).fill(face);
  for (const [x, y, rgb] of writes)
    if (x >= 0 && y >= 0 && x < Math.min(width, visible.width) && y < Math.min(height, visible.height))
      pixels[y * width + x] = rgb;
  return { width, height, pixels };
}

// The device pixels the button covers within the client, from both boxes in
// CSS pixels.
function buttonBox(canvas, button, ratio) {
  return { x0: Math.floor((button.x - canvas.x) * ratio), y0: Math.floor((button.y - canvas.y) * ratio),
           x1: Math.ceil((button.x + button.width - canvas.x) * ratio),
           y1: Math.ceil((button.y + button.height - canvas.y) * ratio) };
}

// Compares a shown client with the expected one outside Skip; gives the
// first few differences, empty when none.
function differences(shown, expected, skip) {
  if (shown.width !== expected.width || shown.height !== expected.height)
    return [`the client shows ${shown.width}x${shown.height} device pixels, not ${expected.width}x${expected.height}`];
  const found = [];
  for (let y = 0; y < shown.height && found.length < 5; ++y)
    for (let x = 0; x < shown.width && found.length < 5; ++x) {
      if (x >= skip.x0 && x < skip.x1 && y >= skip.y0 && y < skip.y1) continue;
      const want = expected.pixels[y * shown.width + x], got = shown.pixels[y * shown.width + x];
      if (want !== got) found.push(`(${x}, ${y}) is ${got.toString(16).padStart(6, '0')}, not ${want.toString(16).padStart(6, '0')}`);
    }
  return found;
}

module.exports = { Background, buttonBox, differences, figureWrites, expectedClient };
