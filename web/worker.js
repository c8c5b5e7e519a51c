// The page's worker: runs the tool on one file the page was given, away
// from the page's own thread, and posts back what each run gave. A worker
// serves one file and is then ended, so that all it held is given back.
//
// The file is read where it lies, through reads of slices of it (a few
// blocks kept at a time), never copied whole. The tool reads it as a D88
// image, or as an archive (through libarchive, compiled in with it), whose
// members it unpacks one at a time into temporary files that are spools
// (spool.js): held once, outside the worker's heap. One run of the tool (a
// cut with -C into a folder of the worker's memory) serves the file; its
// outcome comes as JSON from d88cutOutcome, with a document for each image
// of an archive; the files it wrote are taken as they land, so that each
// image and each disk keeps its own, and saved in a zip under a folder
// whose name is made safe (names.js).
'use strict';

(function () {
  const programName = 'd88cut';
  // The reader addresses the first 2^31 - 1 bytes of an image, and the
  // tool unpacks no member larger; a D88 image is never larger.
  const largestImage = 2147483647;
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
      bytes = readSlice(node.contents, start, end);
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

  // Each disk taken with the files it gave, from the file landed at `next`
  // on: the files a disk wrote landed in the order of its cut and
  // cut-from-damage rows (in a folder of the image's own when the run cut
  // several images of an archive).
  function filesByDisk(outcome, transfers, next) {
    const disks = [];
    let matches = true;
    (outcome.taken || []).forEach(function (disk) {
      const files = {};
      disk.files.forEach(function (file) {
        if (file.state !== 'cut' && file.state !== 'damaged') {
          return;
        }
        const written = landed[next];
        if (written === undefined || written.name.slice(written.name.lastIndexOf('/') + 1) !== file.name) {
          matches = false;
          return;
        }
        ++next;
        files[file.name] = written.bytes;
        transfers.push(written.bytes.buffer);
      });
      disks.push({ disk: disk.disk, files: files });
    });
    return { disks: disks, matches: matches, next: next };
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

  // The last part of a member's path, whichever separator it uses.
  function baseName(path) {
    const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
    return name === '' || name === '.' || name === '..' ? path : name;
  }

  // One image's result: its outcome, its files and their zip.
  function postImage(image, from, run, outcome, next, matches) {
    const transfers = [];
    const taken = filesByDisk(outcome, transfers, next);
    const zip = zipOf(image, taken.disks);
    if (zip !== null) {
      transfers.push(zip.bytes.buffer);
    }
    postMessage({
      type: 'image', image: image, from: from, args: run.args, printed: run.printed, outcome: outcome,
      disks: taken.disks, filesMatch: matches, zip: zip, readRefused: run.readRefused,
    }, transfers);
  }

  // An archive's run: each member the tool took for a D88 image is a
  // result of its own, under the last part of its name; a member it could
  // not read is said with the tool's words; an archive without an image
  // says what it holds.
  function postArchive(name, run, document) {
    const archive = document.archive;
    const members = document.members || [];
    const images = members.filter(function (member) { return member.document !== undefined; });
    // The files all landed in the order of the images and their disks.
    let next = 0;
    let matches = true;
    const starts = images.map(function (member) {
      const start = next;
      const taken = filesByDisk(member.document, [], next);
      matches = matches && taken.matches;
      next = taken.next;
      return start;
    });
    matches = matches && next === landed.length;
    members.forEach(function (member) {
      const from = { archive: name, kind: archive.kind, entry: member.name };
      const index = images.indexOf(member);
      if (index >= 0) {
        postImage(baseName(member.name), from, run, member.document, starts[index], matches);
      } else if (member.problem !== undefined) {
        refuse(baseName(member.name), 'member', member.problem, from);
      }
    });
    if (images.length === 0 && !members.some(function (member) { return member.problem !== undefined; })) {
      refuse(name, 'no-image', JSON.stringify({
        kind: archive.kind, members: members.map(function (member) { return member.name; }),
      }), null);
    }
  }

  // Runs the tool on the file given, which it reads as an image or as an
  // archive, and posts what the run gave.
  let runs = 0;
  const folderNames = new FolderNames();
  function cut(file, forced) {
    const FS = tool.FS;
    const number = ++runs;
    const inDir = '/in/' + number;
    const outDir = '/out/' + number;
    FS.mkdirTree(inDir);
    FS.mount(FS.filesystems.WORKERFS, { blobs: [{ name: file.name, data: file }] }, inDir);
    FS.chdir(inDir);
    landing = outDir + '/';
    landed = [];
    readRefused = false;
    const args = (forced ? ['-f'] : []).concat(['-C', outDir, '--', file.name]);
    let printed;
    let document;
    try {
      printed = run(args);
      // A run on an archive keeps no document of its own: the archive's
      // comes from a second run, with --json, which writes nothing.
      const kept = tool.UTF8ToString(tool._d88cutOutcome());
      document = JSON.parse(kept !== '' ? kept
        : run((forced ? ['-f'] : []).concat(['--json', '--', file.name])).out);
    } finally {
      landing = null;
      FS.chdir('/');
      FS.unmount(inDir);
      FS.rmdir(inDir);
      removeTree(outDir);
      blocks = new Map();
    }
    const done = { args: args, printed: printed, readRefused: readRefused };
    if (document.archive !== undefined) {
      postArchive(file.name, done, document);
    } else {
      const taken = filesByDisk(document, [], 0);
      postImage(file.name, null, done, document, 0, taken.matches && taken.next === landed.length);
    }
    landed = [];
  }

  // What the page says itself, without a run: `words` say why.
  function refuse(name, what, words, from) {
    postMessage({ type: 'refused', image: name, what: what, words: words, from: from });
  }

  self.onmessage = function (event) {
    const file = event.data.file;
    try {
      cut(file, event.data.forced);
    } catch (e) {
      postMessage({ type: 'failed', image: file.name, words: String(e && e.message ? e.message : e) });
    }
    postMessage({ type: 'done' });
  };

  try {
    const options = {
      stdin: function () { return null; },
      stdout: collector('out'),
      stderr: collector('err'),
    };
    // The page's language, which the tool's own lines follow (the options
    // become the module, which holds the environment once it is made).
    options.preRun = [function (module) {
      (module || options).ENV.LANG = self.d88cutLanguage || 'en_US.UTF-8';
    }];
    tool = createD88cut(options);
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
