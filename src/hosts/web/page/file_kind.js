// What a file dropped on the page is: the module or the pictures.

// The picture data file's three parts, in bytes (src/show/picture_format.h):
// a file at least this long is the pictures unless its signature says module.
export const kPictureFileBytes = 50001 + 768 + 64000;

// An S3M module says so at byte 44, and that decides. A file without the
// signature is still taken for a module where its name says so and it is
// too short for pictures, so that a broken module is reported as a module.
export function isModule(name, bytes) {
  const tag = String.fromCharCode(...bytes.subarray(44, 48));
  if (tag === 'SCRM') return true;
  return /\.s3m$/i.test(name) && bytes.length < kPictureFileBytes;
}
