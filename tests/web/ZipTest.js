'use strict';
// A zip as scripts/build-web.sh or scripts/build-windows.sh made it: one
// folder named for the release, its entries in sorted order, each mode 0644,
// all of one date, no extra fields (the machine's times and ids), a read-me
// that says how to start the program, and every PNG compressed inside. Two
// builds of one commit then give the same bytes (scripts/package.sh --check
// builds twice and compares).
//
// Usage: node ZipTest.js web|windows ZIP VERSION

const fs = require('fs');
const zlib = require('zlib');

function entries(zip) {
  // The end of central directory record, searched from the end (no comment).
  const end = zip.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  if (end < 0) throw new Error('no end of central directory: not a zip');
  const count = zip.readUInt16LE(end + 10);
  let at = zip.readUInt32LE(end + 16);
  const list = [];
  for (let i = 0; i < count; ++i) {
    if (zip.readUInt32LE(at) !== 0x02014b50) throw new Error(`entry ${i}: no central directory header`);
    const method = zip.readUInt16LE(at + 10), time = zip.readUInt16LE(at + 12), date = zip.readUInt16LE(at + 14);
    const compressed = zip.readUInt32LE(at + 20), nameLength = zip.readUInt16LE(at + 28);
    const extraLength = zip.readUInt16LE(at + 30), commentLength = zip.readUInt16LE(at + 32);
    const mode = zip.readUInt32LE(at + 38) >>> 16, local = zip.readUInt32LE(at + 42);
    const name = zip.toString('utf8', at + 46, at + 46 + nameLength);
    const localExtra = zip.readUInt16LE(local + 28), dataAt = local + 30 + zip.readUInt16LE(local + 26) + localExtra;
    const raw = zip.subarray(dataAt, dataAt + compressed);
    const data = method === 8 ? zlib.inflateRawSync(raw) : raw;
    list.push({ name, method, time, date, mode, extra: extraLength + localExtra, data });
    at += 46 + nameLength + extraLength + commentLength;
  }
  return list;
}

// Whether a PNG's pixels are compressed: its zlib stream's first deflate
// block is not a stored one.
function pngCompressed(png) {
  const idat = png.indexOf('IDAT');
  return idat > 0 && ((png[idat + 6] >> 1) & 3) !== 0;
}

const kinds = {
  web: {
    folder: 'web',
    files: ['index.html', 'parabola.js', 'parabola.wasm', 'README.txt', 'LICENSE', 'icon.png', 'manifest.webmanifest', 'sw.js'],
    start: /http\.server --bind 127\.0\.0\.1 8000/,
  },
  windows: { folder: 'windows-x86_64', files: ['parabola.exe', 'README.txt', 'LICENSE.txt'], start: /parabola\.exe/ },
};

function main() {
  const [kindName, file, version] = process.argv.slice(2);
  const kind = kinds[kindName];
  if (!kind) throw new Error(`no such kind of zip: ${kindName}`);
  const list = entries(fs.readFileSync(file));
  const folder = `parabola-${version}-${kind.folder}/`;
  const problems = [];
  const names = list.map(e => e.name);
  if (names.join('\n') !== [...names].sort().join('\n')) problems.push(`entries out of order: ${names.join(', ')}`);
  for (const want of kind.files)
    if (!names.includes(folder + want)) problems.push(`no ${folder}${want}`);
  for (const e of list) {
    if (!e.name.startsWith(folder)) problems.push(`${e.name} is outside ${folder}`);
    if ((e.mode & 0o777) !== 0o644) problems.push(`${e.name} has mode ${(e.mode & 0o777).toString(8)}`);
    if (e.time !== list[0].time || e.date !== list[0].date) problems.push(`${e.name} is dated unlike ${list[0].name}`);
    if (e.extra) problems.push(`${e.name} has extra fields`);
    if (e.name.endsWith('.png') && !pngCompressed(e.data)) problems.push(`${e.name}'s pixels are stored uncompressed`);
  }
  if (!kind.start.test(list.find(e => e.name === `${folder}README.txt`)?.data.toString() ?? ''))
    problems.push('the read-me does not say how to start the program');
  if (problems.length) throw new Error(problems.join('\n'));
  console.log(`${file}: ${list.length} entries as they should be`);
}

try {
  main();
} catch (error) {
  console.error(error.message);
  process.exitCode = 1;
}
