// The page's decision of what a dropped file is, in Node: the signature
// decides, the name only for a file too short to be pictures.
import assert from 'node:assert/strict';
import { isModule, kPictureFileBytes } from '../../src/hosts/web/page/file_kind.js';

function file(size, signed) {
  const bytes = new Uint8Array(size);
  if (signed) bytes.set([0x53, 0x43, 0x52, 0x4d], 44);
  return bytes;
}

const cases = [
  ['a module by its signature, whatever its name', 'song.dat', file(2000, true), true],
  ['a picture file named like a module', 'pictures.s3m', file(kPictureFileBytes, false), false],
  ['a longer picture file named like a module', 'p.S3M', file(kPictureFileBytes + 9, false), false],
  ['a broken module named as one', 'broken.s3m', file(600, false), true],
  ['a short file of another name', 'notes.txt', file(600, false), false],
  ['a file shorter than the signature', 'tiny.s3m', file(10, false), true],
];
for (const [what, name, bytes, expected] of cases) {
  assert.equal(isModule(name, bytes), expected, what);
}
console.log(`${cases.length} cases passed`);
