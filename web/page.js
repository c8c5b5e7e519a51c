// The page around the tool: takes images from the drop zone or the file
// picker, runs the tool's runTool on each in emscripten's in-memory file
// system (a cut with -C into a folder of its own, then -l for the table),
// and shows the outcome, every line the tool printed and the table of the
// fifty files, with each file cut ready to save alone or all in one zip.
// Nothing here makes a request: the image and the files stay in this page.
'use strict';

(function () {
  const programName = 'd88cut';

  // What the exit status says, in words.
  const outcomes = {
    0: 'All fifty files were cut.',
    1: 'Trouble: the image could not be read in full or a file could not be written; the lines below say what.',
    2: 'Some files could not be cut; the table says which and why. The others were cut.',
    3: 'Nothing was cut: this is not a D88 image, or no disk in it is the known disk.',
  };
  const forceHint = ' “Cut any disk” takes every disk as the known disk.';

  // The states of the --list table, in words.
  const stateWords = {
    'cut': 'cut',
    'damaged': 'cut from damaged sectors',
    'not-cut': 'not cut',
  };

  const status = document.getElementById('status');
  const results = document.getElementById('results');
  const picker = document.getElementById('images');
  const drop = document.getElementById('drop');
  const force = document.getElementById('force');

  // --- The tool -------------------------------------------------------------
  // Standard output and standard error of the run under way, as bytes.
  let sink = null;
  let tool = null;
  let imagesGiven = 0;

  function collector(stream) {
    return function (byte) {
      if (sink !== null && byte !== null && byte !== undefined) {
        sink[stream].push(byte & 0xff);
      }
    };
  }

  const utf8 = new TextDecoder('utf-8');
  function decode(bytes) {
    return utf8.decode(Uint8Array.from(bytes));
  }

  // Runs the tool with `args` after the program name; returns its exit
  // status and what it wrote to standard output and standard error.
  function runTool(args) {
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
    let exitStatus;
    try {
      exitStatus = tool._d88cutRun(argv.length, vector);
    } catch (e) {
      // exit() inside the tool ends up here; anything else is a fault.
      if (e && typeof e.status === 'number') {
        exitStatus = e.status;
      } else {
        throw e;
      }
    } finally {
      pointers.forEach(function (pointer) { tool._free(pointer); });
      tool._free(vector);
    }
    const run = { status: exitStatus, out: decode(sink.out), err: decode(sink.err) };
    sink = null;
    return run;
  }

  function lines(text) {
    if (text === '') {
      return [];
    }
    return text.replace(/\n$/, '').split('\n');
  }

  // One line of the --list table:
  // DISK NAME SIZE TRACK SECTOR STATE DETAIL ("%4d %-6s %5d %5d %6d %-8s %s").
  const listLine = /^ *(\d+) (\S+) +(\d+) +(\d+) +(\d+) (\S+)(?: +(.*))?$/;
  function parseList(text) {
    const rows = [];
    lines(text).forEach(function (line, i) {
      if (i === 0) {
        return;  // the header
      }
      const m = listLine.exec(line);
      if (m === null) {
        return;
      }
      rows.push({
        disk: Number(m[1]), name: m[2], size: Number(m[3]), track: Number(m[4]),
        sector: Number(m[5]), state: m[6], detail: m[7] || '',
      });
    });
    return rows;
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
      if (name === '.' || name === '..') {
        return;
      }
      const child = path + '/' + name;
      if (FS.isDir(FS.stat(child).mode)) {
        removeTree(child);
      } else {
        FS.unlink(child);
      }
    });
    FS.rmdir(path);
  }

  // Cuts the files from one image, lists them, takes the files out of the
  // in-memory file system and leaves nothing there.
  function cutImage(name, bytes, forced, number) {
    const FS = tool.FS;
    const inDir = '/in/' + number;
    const outDir = '/out/' + number;
    FS.mkdirTree(inDir);
    FS.writeFile(inDir + '/' + name, bytes);
    FS.chdir(inDir);
    const options = forced ? ['-f'] : [];
    let cut;
    let list;
    const files = {};
    try {
      cut = runTool(options.concat(['-C', outDir, '--', name]));
      list = runTool(options.concat(['-l', '--', name]));
      let entries = [];
      try {
        entries = FS.readdir(outDir);
      } catch (e) {
        entries = [];
      }
      entries.forEach(function (entry) {
        const path = outDir + '/' + entry;
        if (entry !== '.' && entry !== '..' && FS.isFile(FS.stat(path).mode)) {
          files[entry] = FS.readFile(path);
        }
      });
    } finally {
      FS.chdir('/');
      removeTree(inDir);
      removeTree(outDir);
    }
    return { cut: cut, list: list, rows: parseList(list.out), files: files };
  }

  // --- The page -------------------------------------------------------------
  function element(tag, attributes, children) {
    const node = document.createElement(tag);
    Object.keys(attributes || {}).forEach(function (key) {
      if (key === 'text') {
        node.textContent = attributes[key];
      } else if (key === 'className') {
        node.className = attributes[key];
      } else {
        node.setAttribute(key, attributes[key]);
      }
    });
    (children || []).forEach(function (child) {
      node.appendChild(typeof child === 'string' ? document.createTextNode(child) : child);
    });
    return node;
  }

  function bytesText(count) {
    return count.toLocaleString('en') + (count === 1 ? ' byte' : ' bytes');
  }

  function zipName(imageName) {
    const dot = imageName.lastIndexOf('.');
    return (dot > 0 ? imageName.slice(0, dot) : imageName) + '.zip';
  }

  function download(name, bytes, label) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    return element('a', { href: url, download: name, className: 'download', 'aria-label': label, text: name });
  }

  // The printed lines of one stream, each as it came.
  function printed(title, text, stream, id) {
    const body = lines(text);
    const heading = element('h4', { id: id, text: title + (body.length === 0 ? ': nothing' : '') });
    const block = element('div', { className: 'printed' }, [heading]);
    if (body.length > 0) {
      const pre = element('pre', {
        className: 'lines ' + stream, 'data-stream': stream, tabindex: '0', 'aria-labelledby': id,
      });
      // One block per line: a long line wraps under itself.
      body.forEach(function (line) {
        pre.appendChild(element('span', { className: 'line', text: line }));
      });
      block.appendChild(pre);
    }
    return block;
  }

  function summaryText(rows) {
    const cut = rows.filter(function (row) { return row.state !== 'not-cut'; }).length;
    const damaged = rows.filter(function (row) { return row.state === 'damaged'; }).length;
    return cut + ' of ' + rows.length + ' files cut' + (damaged > 0 ? ', ' + damaged + ' from damaged sectors' : '');
  }

  // The table of one disk's files. `saves` holds the rows (by object) that
  // carry a download.
  function table(rows, id, title, saves, files, imageName) {
    // The roles are written out: on a narrow screen the rows are laid out
    // as blocks, and some browsers drop a table's meaning with its layout.
    const heads = ['File', 'Size', 'Track', 'Sector', 'State', 'Where and why', 'Save'];
    const head = element('tr', { role: 'row' }, heads.map(function (text) {
      return element('th', { scope: 'col', role: 'columnheader', text: text });
    }));
    const body = element('tbody', { role: 'rowgroup' });
    rows.forEach(function (row) {
      const tr = element('tr', {
        role: 'row', className: 'state-' + row.state, 'data-disk': String(row.disk), 'data-name': row.name,
        'data-size': String(row.size), 'data-track': String(row.track), 'data-sector': String(row.sector),
        'data-state': row.state, 'data-detail': row.detail,
      });
      const cell = function (className, text) {
        return element('td', { role: 'cell', className: className, text: text });
      };
      tr.appendChild(element('th', { scope: 'row', role: 'rowheader', className: 'name', text: row.name }));
      tr.appendChild(cell('number size', bytesText(row.size)));
      tr.appendChild(cell('number track', String(row.track)));
      tr.appendChild(cell('number sector', String(row.sector)));
      tr.appendChild(cell('state', stateWords[row.state] || row.state));
      tr.appendChild(cell('detail', row.detail));
      const save = cell('save', '');
      if (saves.has(row)) {
        save.appendChild(download(row.name, files[row.name], 'Save ' + row.name + ' from ' + imageName));
      }
      tr.appendChild(save);
      body.appendChild(tr);
    });
    const caption = element('caption', { id: id, text: title });
    return element('div', { className: 'table-wrap', role: 'region', tabindex: '0', 'aria-labelledby': id }, [
      element('table', { className: 'files', role: 'table', 'aria-labelledby': id }, [
        caption, element('thead', { role: 'rowgroup' }, [head]), body,
      ]),
    ]);
  }

  // Disks with files that are damaged or not cut are shown open, the first
  // few of them; the others fold away, so that 64 disks stay quick to show.
  const disksOpen = 4;

  // One table for an image of one disk; for several, one folded table each.
  function tables(result, number, imageName) {
    const rows = result.rows;
    // A file cut from several disks holds the last disk's cut: that row
    // carries the download.
    const last = {};
    rows.forEach(function (row) {
      if (row.state !== 'not-cut' && result.files[row.name]) {
        last[row.name] = row;
      }
    });
    const saves = new Set(Object.keys(last).map(function (name) { return last[name]; }));
    const disks = [];
    const byDisk = {};
    rows.forEach(function (row) {
      if (!byDisk[row.disk]) {
        byDisk[row.disk] = [];
        disks.push(row.disk);
      }
      byDisk[row.disk].push(row);
    });
    if (disks.length === 1) {
      return table(rows, 'files-' + number, summaryText(rows), saves, result.files, imageName);
    }
    const all = element('div', { className: 'disks' }, [
      element('p', { text: disks.length + ' disks taken: ' + summaryText(rows) + '. Each file holds the cut of the last disk that gave it.' }),
    ]);
    let opened = 0;
    disks.forEach(function (disk) {
      const diskRows = byDisk[disk];
      const title = 'Disk ' + disk + ': ' + summaryText(diskRows);
      const details = element('details', { className: 'disk', 'data-disk': String(disk) }, [
        element('summary', { text: title }),
        table(diskRows, 'files-' + number + '-' + disk, title, saves, result.files, imageName),
      ]);
      const troubled = diskRows.some(function (row) { return row.state !== 'cut'; });
      if (troubled && opened < disksOpen) {
        details.open = true;
        ++opened;
      }
      all.appendChild(details);
    });
    return all;
  }

  function showResult(name, result, number, forced) {
    const headingId = 'image-' + number;
    const section = element('section', {
      className: 'image outcome-' + result.cut.status, 'aria-labelledby': headingId,
      'data-image': name, 'data-status': String(result.cut.status),
    });
    section.appendChild(element('h2', { id: headingId, className: 'image-name', text: name }));
    let words = outcomes[result.cut.status] || ('The tool ended with exit status ' + result.cut.status + '.');
    if (result.cut.status === 3 && !forced) {
      words += forceHint;
    }
    section.appendChild(element('p', { className: 'outcome' }, [
      element('strong', { text: words }),
      ' (exit status ' + result.cut.status + ')',
    ]));

    const names = Object.keys(result.files);
    const ordered = [];
    result.rows.forEach(function (row) {
      if (result.files[row.name] && ordered.indexOf(row.name) < 0) {
        ordered.push(row.name);
      }
    });
    names.sort().forEach(function (file) {
      if (ordered.indexOf(file) < 0) {
        ordered.push(file);
      }
    });
    const actions = element('p', { className: 'actions' });
    section.appendChild(actions);

    section.appendChild(element('h3', { text: 'What d88cut printed' }));
    section.appendChild(printed('Standard output', result.cut.out, 'stdout', headingId + '-out'));
    section.appendChild(printed('Standard error', result.cut.err, 'stderr', headingId + '-err'));

    section.appendChild(element('h3', { text: 'The files' }));
    if (result.rows.length > 0) {
      section.appendChild(tables(result, number, name));
    } else {
      section.appendChild(element('p', { className: 'no-table', text: 'No disk was taken as the known disk: there are no files to list.' }));
    }
    results.appendChild(section);

    // The zip of every file cut, in the cut order, once the table is shown.
    return function addZip(elapsed) {
      section.setAttribute('data-elapsed-ms', elapsed.toFixed(1));
      if (ordered.length > 0) {
        const entries = {};
        ordered.forEach(function (file) {
          entries[file] = result.files[file];
        });
        const zipped = fflate.zipSync(entries, { level: 6 });
        const label = 'Save all ' + ordered.length + ' files cut from ' + name + ' as ' + zipName(name);
        const link = download(zipName(name), zipped, label);
        link.classList.add('zip');
        actions.appendChild(element('span', { text: 'Save all ' + ordered.length + ' files as ' }));
        actions.appendChild(link);
      } else {
        actions.appendChild(element('span', { text: 'No file was cut.' }));
      }
      actions.appendChild(element('span', { className: 'timing', text: ' Table shown in ' + Math.round(elapsed) + ' ms.' }));
    };
  }

  function showFailure(name, message) {
    const section = element('section', { className: 'image outcome-page', 'data-image': name, 'data-status': 'page' }, [
      element('h2', { className: 'image-name', text: name }),
      element('p', { className: 'outcome' }, [element('strong', { text: message })]),
    ]);
    results.appendChild(section);
  }

  function pause() {
    return new Promise(function (resolve) { setTimeout(resolve, 0); });
  }

  // Once the browser has drawn what is in the page (or after a tenth of a
  // second in a tab that draws nothing now).
  function afterPaint() {
    return new Promise(function (resolve) {
      let done = false;
      const finish = function () {
        if (!done) {
          done = true;
          resolve();
        }
      };
      requestAnimationFrame(function () { setTimeout(finish, 0); });
      setTimeout(finish, 100);
    });
  }

  async function takeFiles(fileList) {
    const started = performance.now();
    const files = Array.prototype.slice.call(fileList);
    if (files.length === 0) {
      return;
    }
    if (tool === null) {
      status.textContent = 'The cutter is not ready; the page could not start it.';
      return;
    }
    const forced = force.checked;
    status.textContent = 'Cutting ' + files.length + (files.length === 1 ? ' image…' : ' images…');
    const summary = [];
    for (const file of files) {
      const number = ++imagesGiven;
      let bytes;
      try {
        bytes = new Uint8Array(await file.arrayBuffer());
      } catch (e) {
        showFailure(file.name, 'The browser could not read this file: ' + e);
        summary.push(file.name + ': not read');
        continue;
      }
      let result;
      try {
        result = cutImage(file.name, bytes, forced, number);
      } catch (e) {
        showFailure(file.name, 'The cutter failed inside the page: ' + e);
        summary.push(file.name + ': failed');
        continue;
      }
      const addZip = showResult(file.name, result, number, forced);
      summary.push(file.name + ': exit status ' + result.cut.status);
      // The table is shown before the zip is made, and each image before
      // the next one is cut.
      await afterPaint();
      addZip(performance.now() - started);
      await pause();
    }
    status.textContent = 'Done. ' + summary.join('; ') + '.';
    document.body.setAttribute('data-images-done', String(imagesGiven));
  }

  picker.addEventListener('change', function () {
    const chosen = picker.files;
    takeFiles(chosen).finally(function () { picker.value = ''; });
  });
  ['dragenter', 'dragover'].forEach(function (type) {
    drop.addEventListener(type, function (event) {
      event.preventDefault();
      drop.classList.add('over');
    });
  });
  ['dragleave', 'drop'].forEach(function (type) {
    drop.addEventListener(type, function () {
      drop.classList.remove('over');
    });
  });
  drop.addEventListener('drop', function (event) {
    event.preventDefault();
    if (event.dataTransfer && event.dataTransfer.files) {
      takeFiles(event.dataTransfer.files);
    }
  });
  // A file dropped beside the zone is not opened by the browser instead.
  window.addEventListener('dragover', function (event) { event.preventDefault(); });
  window.addEventListener('drop', function (event) { event.preventDefault(); });

  // The factory gives the module, or in some emscripten versions a promise
  // of it; either way its `ready` promise holds the started module.
  let loading;
  try {
    loading = createD88cut({
      stdin: function () { return null; },
      stdout: collector('out'),
      stderr: collector('err'),
    });
  } catch (e) {
    loading = Promise.reject(e);
  }
  Promise.resolve(loading && loading.ready ? loading.ready : loading).then(function (module) {
    tool = module;
    status.textContent = 'Ready: give the page one or more images.';
    document.body.setAttribute('data-ready', 'true');
  }, function (e) {
    status.textContent = 'The cutter could not start in this browser: ' + e;
  });
})();
