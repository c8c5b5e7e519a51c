// The page's worker: runs the tool on one file the page was given, away
// from the page's own thread, and posts back what each run gave. A worker
// serves one file and is then ended, so that all it held is given back.
//
// The file is read where it lies, through reads of slices of it (a few
// blocks kept at a time), never copied whole. A ZIP archive gives every
// entry named like a D88 image as an image of its own; a gzip file gives
// the image it holds. What an archive holds is unpacked once, into a spool
// (spool.js) the reader reads as it reads a file. Each image is one run of
// the tool (a cut with -C into a folder of its own), whose outcome comes as
// JSON from d88cutOutcome; the files it wrote are taken as they land, so
// that each disk keeps its own, and saved in a zip under a folder whose
// name is made safe (names.js).
'use strict';

(function () {
  const programName = 'd88cut';
  // The reader addresses the first 2^31 - 1 bytes of an image; a D88 image
  // is never larger.
  const largestImage = 2147483647;
  const imageEntry = /\.(d88|d77|88d|d68)$/i;
  // errno EIO, as the WebAssembly's C library numbers it.
  const errnoIo = 29;

  const reader = new FileReaderSync();
  function readSlice(blob, start, end) {
    return new Uint8Array(reader.readAsArrayBuffer(blob.slice(start, end)));
  }

  let tool = null;
  let sink = null;
  function collector(stream) {
    return function (byte) {
      if (sink !== null && byte !== null && byte !== undefined) {
        sink[stream].push(byte & 0xff);
      }
    };
  }
  const utf8 = new TextDecoder('utf-8');

  // --- Reading the image where it lies ----------------------------------------
  // The tool reads small records all over an image; each of its reads is
  // served from blocks of the file read as slices, the last few kept.
  const blockSize = 256 * 1024;
  const blocksKept = 64;
  let blocks = new Map();
  let readRefused = false;

  function block(node, index) {
    const key = node.id + ':' + index;
    let bytes = blocks.get(key);
    if (bytes !== undefined) {
      blocks.delete(key);
    } else {
      const start = index * blockSize;
      const end = Math.min(start + blockSize, node.size);
      bytes = node.contents instanceof Spool ? node.contents.read(start, end) : readSlice(node.contents, start, end);
      if (blocks.size >= blocksKept) {
        blocks.delete(blocks.keys().next().value);
      }
    }
    blocks.set(key, bytes);
    return bytes;
  }

  function readThroughBlocks(stream, buffer, offset, length, position) {
    const node = stream.node;
    if (position >= node.size) {
      return 0;
    }
    const end = Math.min(position + length, node.size);
    let at = position;
    try {
      while (at < end) {
        const index = Math.floor(at / blockSize);
        const bytes = block(node, index);
        const from = at - index * blockSize;
        const count = Math.min(bytes.length - from, end - at);
        if (count <= 0) {
          break;
        }
        buffer.set(bytes.subarray(from, from + count), offset + (at - position));
        at += count;
      }
    } catch (e) {
      // The browser could not read the file (it changed or went away
      // since it was given): the tool sees a read error, and the page is
      // told why.
      readRefused = true;
      throw new tool.FS.ErrnoError(errnoIo);
    }
    return at - position;
  }

  // --- The tool's temporary files ---------------------------------------------
  // The tool unpacks each member of an archive into a temporary file of its
  // own (in /tmp, taken away once it is opened) and reads the image there.
  // Each file made in /tmp is a spool: written from its start to its end,
  // read through its blocks, held by the browser outside the worker's heap.
  const errnoNotPermitted = 63;
  const errnoNoSpace = 51;

  function spoolRead(stream, buffer, offset, length, position) {
    const spool = stream.node.contents;
    const end = Math.min(position + length, spool.size);
    let at = position;
    while (at < end) {
      const index = Math.floor(at / blockSize);
      const bytes = spool.read(at, Math.min((index + 1) * blockSize, end));
      buffer.set(bytes, offset + (at - position));
      at += bytes.length;
    }
    return Math.max(0, at - position);
  }

  function spoolWrite(stream, buffer, offset, length, position) {
    const node = stream.node;
    const spool = node.contents;
    if (position !== spool.size) {
      // Only ever written on from its end.
      throw new tool.FS.ErrnoError(errnoNotPermitted);
    }
    if (spool.size + length > largestImage) {
      throw new tool.FS.ErrnoError(errnoNoSpace);
    }
    spool.write(new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length));
    node.usedBytes = spool.size;
    node.timestamp = Date.now();
    return length;
  }

  function mountSpools(at) {
    const FS = tool.FS;
    const MEMFS = FS.filesystems.MEMFS;
    const fileOps = {
      getattr: MEMFS.node_ops.getattr,
      setattr: function (node, attr) {
        if (attr.size !== undefined && attr.size !== node.usedBytes) {
          throw new FS.ErrnoError(errnoNotPermitted);
        }
        MEMFS.node_ops.setattr(node, { mode: attr.mode, timestamp: attr.timestamp });
      },
    };
    const streamOps = { llseek: MEMFS.stream_ops.llseek, read: spoolRead, write: spoolWrite };
    const SPOOLFS = {
      mount: function (mount) {
        const root = MEMFS.mount(mount);
        root.node_ops = Object.assign({}, root.node_ops, {
          mknod: function (parent, name, mode, dev) {
            const node = MEMFS.createNode(parent, name, mode, dev);
            if (FS.isFile(node.mode)) {
              node.node_ops = fileOps;
              node.stream_ops = streamOps;
              node.contents = new Spool(blockSize);
            }
            return node;
          },
        });
        return root;
      },
    };
    FS.mkdirTree(at);
    FS.mount(SPOOLFS, {}, at);
  }

  // --- One run of the tool ----------------------------------------------------
  function run(args) {
    const argv = [programName].concat(args);
    const pointers = argv.map(function (text) {
      const size = tool.lengthBytesUTF8(text) + 1;
      const pointer = tool._malloc(size);
      tool.stringToUTF8(text, pointer, size);
      return pointer;
    });
    const vector = tool._malloc(4 * (pointers.length + 1));
    pointers.forEach(function (pointer, i) {
      tool.setValue(vector + 4 * i, pointer, 'i32');
    });
    tool.setValue(vector + 4 * pointers.length, 0, 'i32');
    sink = { out: [], err: [] };
    let status;
    try {
      status = tool._d88cutRun(argv.length, vector);
    } catch (e) {
      // exit() inside the tool ends up here; anything else is a fault.
      if (e && typeof e.status === 'number') {
        status = e.status;
      } else {
        throw e;
      }
    } finally {
      pointers.forEach(function (pointer) { tool._free(pointer); });
      tool._free(vector);
    }
    const printed = {
      status: status,
      out: utf8.decode(Uint8Array.from(sink.out)),
      err: utf8.decode(Uint8Array.from(sink.err)),
    };
    sink = null;
    return printed;
  }

  function removeTree(path) {
    const FS = tool.FS;
    let entries;
    try {
      entries = FS.readdir(path);
    } catch (e) {
      return;
    }
    entries.forEach(function (name) {
      if (name !== '.' && name !== '..') {
        const child = path + '/' + name;
        if (FS.isDir(FS.stat(child).mode)) {
          removeTree(child);
        } else {
          FS.unlink(child);
        }
      }
    });
    FS.rmdir(path);
  }

  // The files as they land in the output folder, in the order written.
  let landing = null;
  let landed = [];
  function watchLandings() {
    const FS = tool.FS;
    const rename = FS.rename;
    FS.rename = function (from, to) {
      rename.call(FS, from, to);
      if (landing !== null && to.indexOf(landing) === 0) {
        landed.push({ name: to.slice(landing.length), bytes: FS.readFile(to) });
      }
    };
  }

  // Each disk taken with the files it gave: the files a disk wrote landed
  // in the order of its cut and cut-from-damage rows.
  function filesByDisk(outcome, transfers) {
    let next = 0;
    const disks = [];
    let matches = true;
    (outcome.taken || []).forEach(function (disk) {
      const files = {};
      disk.files.forEach(function (file) {
        if (file.state !== 'cut' && file.state !== 'damaged') {
          return;
        }
        const written = landed[next];
        if (written === undefined || written.name !== file.name) {
          matches = false;
          return;
        }
        ++next;
        files[file.name] = written.bytes;
        transfers.push(written.bytes.buffer);
      });
      disks.push({ disk: disk.disk, files: files });
    });
    return { disks: disks, matches: matches && next === landed.length };
  }

  // One zip of every file cut, in one folder named after the image; with
  // several disks taken, a folder per disk inside it.
  function zipOf(image, disks) {
    const base = folderNames.take(image);
    const folder = base + '/';
    const entries = {};
    let count = 0;
    disks.forEach(function (disk) {
      const inner = disks.length > 1 ? folder + 'disk ' + disk.disk + '/' : folder;
      Object.keys(disk.files).forEach(function (name) {
        entries[inner + name] = disk.files[name];
        ++count;
      });
    });
    if (count === 0) {
      return null;
    }
    return { name: base + '.zip', count: count, bytes: fflate.zipSync(entries, { level: 6 }) };
  }

  // Cuts `blob` (the file given, a slice of it or the spool of what an
  // archive held) as the image `name`, and posts what the run gave.
  let runs = 0;
  const folderNames = new FolderNames();
  function cut(name, blob, forced, from) {
    const FS = tool.FS;
    const number = ++runs;
    const inDir = '/in/' + number;
    const outDir = '/out/' + number;
    FS.mkdirTree(inDir);
    FS.mount(FS.filesystems.WORKERFS, { blobs: [{ name: name, data: blob }] }, inDir);
    FS.chdir(inDir);
    landing = outDir + '/';
    landed = [];
    readRefused = false;
    const args = (forced ? ['-f'] : []).concat(['-C', outDir, '--', name]);
    let printed;
    let outcome;
    try {
      printed = run(args);
      outcome = JSON.parse(tool.UTF8ToString(tool._d88cutOutcome()));
    } finally {
      landing = null;
      FS.chdir('/');
      FS.unmount(inDir);
      FS.rmdir(inDir);
      removeTree(outDir);
      blocks = new Map();
    }
    const transfers = [];
    const taken = filesByDisk(outcome, transfers);
    landed = [];
    const zip = zipOf(name, taken.disks);
    if (zip !== null) {
      transfers.push(zip.bytes.buffer);
    }
    postMessage({
      type: 'image', image: name, from: from, args: args, printed: printed, outcome: outcome,
      disks: taken.disks, filesMatch: taken.matches, zip: zip, readRefused: readRefused,
    }, transfers);
  }

  // What the page says itself, without a run: `words` say why.
  function refuse(name, what, words, from) {
    postMessage({ type: 'refused', image: name, what: what, words: words, from: from });
  }

  // --- Archives ---------------------------------------------------------------
  function le16(bytes, at) {
    return bytes[at] | (bytes[at + 1] << 8);
  }
  function le32(bytes, at) {
    return (bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16)) + bytes[at + 3] * 0x1000000;
  }
  function le64(bytes, at) {
    return le32(bytes, at) + le32(bytes, at + 4) * 0x100000000;
  }

  // An entry's name: UTF-8 when the archive says so or when it reads as
  // such, else Shift_JIS, the usual encoding of archives of such disks.
  function entryName(bytes, utf8Flag) {
    if (!utf8Flag) {
      try {
        return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
      } catch (e) {
        return new TextDecoder('shift_jis').decode(bytes);
      }
    }
    return utf8.decode(bytes);
  }

  // The entries of the ZIP archive `file`, from its central directory; null
  // when it has none that can be read.
  function zipEntries(file) {
    const size = file.size;
    const tailStart = Math.max(0, size - (65535 + 22));
    const tail = readSlice(file, tailStart, size);
    let end = -1;
    for (let at = tail.length - 22; at >= 0; --at) {
      if (tail[at] === 0x50 && tail[at + 1] === 0x4b && tail[at + 2] === 0x05 && tail[at + 3] === 0x06) {
        end = at;
        break;
      }
    }
    if (end < 0) {
      return null;
    }
    let count = le16(tail, end + 10);
    let directorySize = le32(tail, end + 12);
    let directoryStart = le32(tail, end + 16);
    // A ZIP64 archive keeps the true figures in a record of its own.
    if (end >= 20 && le32(tail, end - 20) === 0x07064b50) {
      const record = readSlice(file, le64(tail, end - 12), le64(tail, end - 12) + 56);
      if (record.length === 56 && le32(record, 0) === 0x06064b50) {
        count = le64(record, 32);
        directorySize = le64(record, 40);
        directoryStart = le64(record, 48);
      }
    }
    if (directoryStart + directorySize > size) {
      return null;
    }
    const directory = readSlice(file, directoryStart, directoryStart + directorySize);
    const entries = [];
    let at = 0;
    for (let i = 0; i < count; ++i) {
      if (at + 46 > directory.length || le32(directory, at) !== 0x02014b50) {
        return null;
      }
      const flags = le16(directory, at + 8);
      const nameLength = le16(directory, at + 28);
      const extraLength = le16(directory, at + 30);
      const commentLength = le16(directory, at + 32);
      const entry = {
        name: entryName(directory.subarray(at + 46, at + 46 + nameLength), (flags & 0x800) !== 0),
        encrypted: (flags & 1) !== 0,
        method: le16(directory, at + 10),
        packed: le32(directory, at + 20),
        size: le32(directory, at + 24),
        local: le32(directory, at + 42),
      };
      // ZIP64 figures, in the order of those that overflowed.
      let extra = at + 46 + nameLength;
      const extraEnd = extra + extraLength;
      while (extra + 4 <= extraEnd) {
        const id = le16(directory, extra);
        const length = le16(directory, extra + 2);
        if (id === 1) {
          let field = extra + 4;
          ['size', 'packed', 'local'].forEach(function (key) {
            if (entry[key] === 0xffffffff && field + 8 <= extra + 4 + length) {
              entry[key] = le64(directory, field);
              field += 8;
            }
          });
        }
        extra += 4 + length;
      }
      entries.push(entry);
      at = extraEnd + commentLength;
    }
    return entries;
  }

  // Inflates `length` bytes of `file` from `start` in slices into a spool;
  // null past the largest image.
  function inflated(file, start, length, Stream) {
    const spool = new Spool(blockSize);
    let tooLarge = false;
    const stream = new Stream();
    stream.ondata = function (data) {
      if (spool.size + data.length > largestImage) {
        tooLarge = true;
      } else {
        spool.write(data);
      }
    };
    // The stream unpacks all it is given at once: pieces of 2 KiB unpack
    // to 2 MiB at most (deflate packs 1,032 bytes into one at best), which
    // the worker's heap gives back soon.
    const step = 8 * 1024 * 1024;
    const piece = 512;
    for (let at = 0; at < length && !tooLarge; at += step) {
      const count = Math.min(step, length - at);
      const bytes = readSlice(file, start + at, start + at + count);
      for (let from = 0; from < bytes.length && !tooLarge; from += piece) {
        const end = Math.min(from + piece, bytes.length);
        stream.push(bytes.subarray(from, end), at + end >= length);
      }
    }
    if (length === 0) {
      stream.push(new Uint8Array(0), true);
    }
    if (tooLarge) {
      return null;
    }
    spool.finish();
    return spool;
  }

  // The last part of an entry's path, whichever separator it uses.
  function baseName(path) {
    const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1).replace(/\0/g, '\ufffd');
    return name === '' || name === '.' || name === '..' ? 'image.d88' : name;
  }

  function cutZip(file, forced) {
    const entries = zipEntries(file);
    if (entries === null) {
      refuse(file.name, 'zip-unreadable', '', null);
      return;
    }
    const images = entries.filter(function (entry) {
      return imageEntry.test(entry.name) && !/\/$/.test(entry.name);
    });
    if (images.length === 0) {
      refuse(file.name, 'zip-without-image', String(entries.length), null);
      return;
    }
    images.forEach(function (entry) {
      const name = baseName(entry.name);
      const from = { archive: file.name, kind: 'zip', entry: entry.name };
      if (entry.size > largestImage) {
        refuse(name, 'too-large', '', from);
        return;
      }
      if (entry.encrypted || (entry.method !== 0 && entry.method !== 8)) {
        refuse(name, entry.encrypted ? 'entry-encrypted' : 'entry-method', String(entry.method), from);
        return;
      }
      const local = readSlice(file, entry.local, entry.local + 30);
      if (local.length < 30 || le32(local, 0) !== 0x04034b50) {
        refuse(name, 'zip-unreadable', '', from);
        return;
      }
      const start = entry.local + 30 + le16(local, 26) + le16(local, 28);
      let blob;
      if (entry.method === 0) {
        blob = file.slice(start, start + entry.packed);
      } else {
        blob = inflated(file, start, entry.packed, fflate.Inflate);
      }
      if (blob === null) {
        refuse(name, 'too-large', '', from);
        return;
      }
      cut(name, blob, forced, from);
    });
  }

  function cutGzip(file, forced) {
    const name = file.name.replace(/\.gz$/i, '').replace(/\.tgz$/i, '.tar') || 'image.d88';
    const from = { archive: file.name, kind: 'gzip', entry: name };
    let blob;
    try {
      blob = inflated(file, 0, file.size, fflate.Gunzip);
    } catch (e) {
      refuse(name, 'gzip-unreadable', '', from);
      return;
    }
    if (blob === null) {
      refuse(name, 'too-large', '', from);
      return;
    }
    cut(name, blob, forced, from);
  }

  function take(file, forced) {
    const magic = readSlice(file, 0, 4);
    const zip = magic.length === 4 && magic[0] === 0x50 && magic[1] === 0x4b &&
      ((magic[2] === 3 && magic[3] === 4) || (magic[2] === 5 && magic[3] === 6));
    const gzip = magic.length >= 2 && magic[0] === 0x1f && magic[1] === 0x8b;
    if (zip) {
      cutZip(file, forced);
    } else if (gzip) {
      cutGzip(file, forced);
    } else if (file.size > largestImage) {
      refuse(file.name, 'too-large', '', null);
    } else {
      cut(file.name, file, forced, null);
    }
  }

  self.onmessage = function (event) {
    const file = event.data.file;
    try {
      take(file, event.data.forced);
    } catch (e) {
      postMessage({ type: 'failed', image: file.name, words: String(e && e.message ? e.message : e) });
    }
    postMessage({ type: 'done' });
  };

  try {
    tool = createD88cut({
      stdin: function () { return null; },
      stdout: collector('out'),
      stderr: collector('err'),
    });
    Promise.resolve(tool && tool.ready ? tool.ready : tool).then(function (module) {
      tool = module;
      tool.FS.filesystems.WORKERFS.stream_ops.read = readThroughBlocks;
      watchLandings();
      mountSpools('/tmp');
      tool.FS.mkdir('/in');
      tool.FS.mkdir('/out');
      postMessage({ type: 'ready' });
    }, function (e) {
      postMessage({ type: 'broken', words: String(e) });
    });
  } catch (e) {
    postMessage({ type: 'broken', words: String(e) });
  }
})();
