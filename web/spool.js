// What an archive holds, unpacked once in the page's worker and read as the
// tool reads a file: written from its start to its end, in blocks of a
// fixed size. Blocks of data are gathered into Blobs a few at a time, which
// the browser keeps outside the worker's heap (and may move to disk); a
// block that holds only zeros, as the unused space of a disk image does, is
// kept as nothing at all. The worker's heap never holds more than the
// blocks not yet gathered.
'use strict';

class Spool {
  constructor(blockSize) {
    this.blockSize = blockSize;
    this.size = 0;
    // For each block, where it is: null for zeros, else [part, offset].
    this.where = [];
    this.parts = [];
    this.gathering = [];
    this.gathered = 0;
    this.tail = new Uint8Array(blockSize);
    this.tailLength = 0;
    this.reader = new FileReaderSync();
  }

  // Blocks are gathered into one Blob once they reach this many bytes.
  static get partSize() {
    return 8 * 1024 * 1024;
  }

  write(bytes) {
    let from = 0;
    while (from < bytes.length) {
      const count = Math.min(this.blockSize - this.tailLength, bytes.length - from);
      this.tail.set(bytes.subarray(from, from + count), this.tailLength);
      this.tailLength += count;
      this.size += count;
      from += count;
      if (this.tailLength === this.blockSize) {
        this.keepTail();
      }
    }
  }

  // The last block, whatever its length, and every block gathered.
  finish() {
    if (this.tailLength > 0) {
      this.keepTail();
    }
    this.gather();
  }

  keepTail() {
    const length = this.tailLength;
    this.tailLength = 0;
    if (Spool.allZero(this.tail, length)) {
      this.where.push(null);
      return;
    }
    this.where.push([this.parts.length, this.gathered]);
    this.gathering.push(this.tail.slice(0, length));
    this.gathered += length;
    if (this.gathered >= Spool.partSize) {
      this.gather();
    }
  }

  gather() {
    if (this.gathering.length > 0) {
      this.parts.push(new Blob(this.gathering));
      this.gathering = [];
      this.gathered = 0;
    }
  }

  static allZero(bytes, length) {
    const words = new Uint32Array(bytes.buffer, bytes.byteOffset, length >>> 2);
    for (let i = 0; i < words.length; ++i) {
      if (words[i] !== 0) {
        return false;
      }
    }
    for (let i = words.length * 4; i < length; ++i) {
      if (bytes[i] !== 0) {
        return false;
      }
    }
    return true;
  }

  // Bytes `start` up to `end` of one block, as the reader asks for them;
  // a read past what was written gives what there is.
  read(start, end) {
    end = Math.min(end, this.size);
    if (end <= start) {
      return new Uint8Array(0);
    }
    const index = Math.floor(start / this.blockSize);
    const inside = start - index * this.blockSize;
    const length = end - start;
    if (index >= this.where.length) {
      return this.tail.slice(inside, inside + length);
    }
    const place = this.where[index];
    if (place === null) {
      return new Uint8Array(length);
    }
    const at = place[1] + inside;
    if (place[0] === this.parts.length) {
      return Spool.piece(this.gathering, at, length);
    }
    return new Uint8Array(this.reader.readAsArrayBuffer(this.parts[place[0]].slice(at, at + length)));
  }

  // `length` bytes from `at` of blocks not yet gathered.
  static piece(blocks, at, length) {
    const bytes = new Uint8Array(length);
    let filled = 0;
    for (let i = 0; i < blocks.length && filled < length; ++i) {
      const block = blocks[i];
      if (at < block.length) {
        const count = Math.min(block.length - at, length - filled);
        bytes.set(block.subarray(at, at + count), filled);
        filled += count;
        at = 0;
      } else {
        at -= block.length;
      }
    }
    return bytes;
  }
}
