// The page around the tool: takes images from the drop zone or the file
// picker and hands each to a worker of its own (worker.js), which runs the
// tool on it and posts back the run's outcome as a value, what the tool
// printed and the files each disk gave. This thread only draws: a headline
// that says the outcome in words, a table of each disk's files, each file
// ready to save alone or all in one zip, and what the tool printed behind
// "Details". Nothing here makes a request: the image and the files stay in
// this page.
'use strict';

(function () {
  const status = document.getElementById('status');
  const results = document.getElementById('results');
  const picker = document.getElementById('images');
  const drop = document.getElementById('drop');
  const force = document.getElementById('force');
  const clear = document.getElementById('clear');

  // --- Words --------------------------------------------------------------------
  const stateWords = {
    'cut': 'cut',
    'damaged': 'cut from damaged sectors',
    'not-cut': 'not cut',
    'kept': 'kept',
    'not-written': 'not written',
  };

  // Why a file was not cut, in a word or two.
  const stopWords = {
    'refused': 'read refused',
    'no-disk': 'no disk',
    'track-absent': 'missing track',
    'track-outside': 'bad track table',
    'not-found': 'missing sector',
    'image-ends-before': 'image cut short',
    'image-ends-inside': 'image cut short',
    'sector-short': 'short sector',
    'read-error': 'read error',
  };

  // An archive the tool could not read (damaged, or made in a way
  // libarchive does not read), with advice a user of the page can follow.
  const archiveAdvice = 'the page could not read it as an archive; it may be damaged. ' +
    'Unpack it with an archiver, then give this page the D88 image inside';
  const kindAdvice = {
    zip: archiveAdvice, gzip: archiveAdvice, lzh: archiveAdvice, '7z': archiveAdvice, rar: archiveAdvice,
  };

  // Each outcome in a few words, for the line that sums up what was given.
  const statusWords = {
    'complete': 'all cut',
    'damaged': 'all cut, some from damaged sectors',
    'some-not-cut': 'some files not cut',
    'not-d88': 'not a D88 image',
    'none-known': 'not the known disk',
    'changed': 'changed while read',
    'trouble': 'trouble',
  };

  // What the page says itself, without a run of the tool.
  const refusals = {
    'no-image': function (words) {
      const held = JSON.parse(words);
      return 'Not a D88 image: ' + archiveWords(held.kind) + ' that holds no D88 image' +
        (held.members.length > 0 ? ' (' + held.members.join(', ') + ').' : '; it holds nothing.');
    },
    'member': function (words) {
      return 'This member of the archive could not be read: ' + words + '.';
    },
  };

  // An archive's kind, as the tool names it, in words.
  const archiveKinds = {
    zip: 'a ZIP archive', lzh: 'an LZH archive', '7z': 'a 7z archive', rar: 'a RAR archive',
    tar: 'a tar archive', cab: 'a cabinet archive', cpio: 'a cpio archive', iso9660: 'a CD image',
    gzip: 'a gzip-compressed file', bzip2: 'a bzip2-compressed file', xz: 'an xz-compressed file',
    lzma: 'an LZMA-compressed file', compress: 'a compressed file', zstd: 'a zstd-compressed file',
  };
  function archiveWords(kind) {
    return archiveKinds[kind] || 'an archive';
  }

  function plural(count, one, many) {
    return count + ' ' + (count === 1 ? one : many);
  }

  function listed(items) {
    if (items.length <= 1) {
      return items.join('');
    }
    return items.slice(0, -1).join(', ') + ' and ' + items[items.length - 1];
  }

  // The files of every disk taken, each with its disk's number.
  function allFiles(outcome) {
    const files = [];
    outcome.taken.forEach(function (disk) {
      disk.files.forEach(function (file) {
        files.push({ disk: disk.disk, file: file });
      });
    });
    return files;
  }

  function fileNames(entries, several) {
    return entries.map(function (entry) {
      return several ? entry.file.name + ' (disk ' + entry.disk + ')' : entry.file.name;
    });
  }

  // The headline of a run: its words and the class that colours it.
  function headline(outcome) {
    const disks = outcome.taken.length;
    const several = disks > 1;
    const files = allFiles(outcome);
    const damaged = files.filter(function (entry) { return entry.file.state === 'damaged'; });
    const notCut = files.filter(function (entry) { return entry.file.state === 'not-cut'; });
    switch (outcome.outcome) {
    case 'complete':
      return several ? 'All fifty files were cut from each of the ' + disks + ' disks.'
        : 'All fifty files were cut.';
    case 'damaged':
      return (several ? 'All fifty files were cut from each of the ' + disks + ' disks, but '
        : 'All fifty files were cut, but ') +
        plural(damaged.length, 'of them was', 'of them were') +
        ' read from sectors the drive reported damaged: ' + listed(fileNames(damaged, several)) +
        '. Check ' + (damaged.length === 1 ? 'it' : 'them') + ' before use.';
    case 'some-not-cut': {
      const why = [];
      notCut.forEach(function (entry) {
        const word = entry.file.stop ? (stopWords[entry.file.stop.why] || entry.file.stop.why) : 'not read';
        if (why.indexOf(word) < 0) {
          why.push(word);
        }
      });
      const cut = files.length - notCut.length;
      let words = plural(notCut.length, 'file', 'files') + ' could not be cut (' + why.join(', ') + '): ' +
        listed(fileNames(notCut, several)) + '. The other ' + cut + ' ' + (cut === 1 ? 'was' : 'were') + ' cut';
      if (damaged.length > 0) {
        words += ', ' + damaged.length + ' of them from sectors the drive reported damaged: ' +
          listed(fileNames(damaged, several));
      }
      return words + '.';
    }
    case 'not-d88': {
      const kind = outcome.kind || {};
      const advice = kindAdvice[kind.name];
      const reason = advice !== undefined ? kind.words + '; ' + advice : (kind.reason || 'its first bytes are no disk header');
      return 'Not a D88 image: ' + reason + '.';
    }
    case 'none-known':
      return (outcome.disks === 1 ? 'Its disk is not the known disk'
        : 'None of the ' + outcome.disks + ' disks in this image is the known disk') +
        ', so nothing was cut. To cut ' + (outcome.disks === 1 ? 'it' : 'every disk') +
        ' anyway, tick “Cut any disk” and give the image again.';
    case 'changed':
      return 'The image changed while it was read, so the files cut from it may mix old and new data. ' +
        'Give it again once nothing is writing to it.';
    default:
      return 'Trouble: the image could not be read in full, or a file could not be written. ' +
        'Details below says what.';
    }
  }

  // --- Drawing ------------------------------------------------------------------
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

  // Every address made for a download, given back when the results are
  // cleared.
  let addresses = [];
  function address(bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    addresses.push(url);
    return url;
  }

  function download(name, bytes, label) {
    return element('a', { href: address(bytes), download: name, className: 'download', 'aria-label': label, text: name });
  }

  // A file's own download gets its address when it is first followed: a
  // table of many disks is drawn without making thousands of them.
  function lazyDownload(name, bytes, label) {
    const link = element('a', { href: '#', download: name, className: 'download', 'aria-label': label, text: name });
    link.addEventListener('click', function () {
      if (link.getAttribute('href') === '#') {
        link.setAttribute('href', address(bytes));
      }
    });
    return link;
  }

  function nextFrame() {
    return new Promise(function (resolve) {
      let done = false;
      const finish = function () {
        if (!done) {
          done = true;
          resolve();
        }
      };
      requestAnimationFrame(function () { setTimeout(finish, 0); });
      setTimeout(finish, 50);
    });
  }

  // The printed lines of one stream, each as it came.
  function printed(title, text, stream, id) {
    const body = text === '' ? [] : text.replace(/\n$/, '').split('\n');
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

  function diskSummary(disk) {
    const cut = disk.files.filter(function (file) {
      return file.state === 'cut' || file.state === 'damaged';
    }).length;
    const damaged = disk.files.filter(function (file) { return file.state === 'damaged'; }).length;
    let words = cut + ' of ' + disk.files.length + ' files cut';
    if (damaged > 0) {
      words += ', ' + damaged + ' from damaged sectors';
    }
    if (!disk.recognised) {
      words += '; not the known disk, cut as asked';
    }
    return words;
  }

  // The table of one disk's files, each file cut with its download.
  function table(disk, files, id, title, imageName) {
    // The roles are written out: on a narrow screen the rows are laid out
    // as blocks, and some browsers drop a table's meaning with its layout.
    const heads = ['File', 'Size', 'Track', 'Sector', 'State', 'Where and why', 'Save'];
    const head = element('tr', { role: 'row' }, heads.map(function (text) {
      return element('th', { scope: 'col', role: 'columnheader', text: text });
    }));
    const body = element('tbody', { role: 'rowgroup' });
    disk.files.forEach(function (file) {
      const tr = element('tr', {
        role: 'row', className: 'state-' + file.state, 'data-disk': String(disk.disk), 'data-name': file.name,
        'data-size': String(file.size), 'data-track': String(file.track), 'data-sector': String(file.sector),
        'data-state': file.state, 'data-detail': file.detail,
      });
      const cell = function (className, text) {
        return element('td', { role: 'cell', className: className, text: text });
      };
      tr.appendChild(element('th', { scope: 'row', role: 'rowheader', className: 'name', text: file.name }));
      tr.appendChild(cell('number size', bytesText(file.size)));
      tr.appendChild(cell('number track', String(file.track)));
      tr.appendChild(cell('number sector', String(file.sector)));
      tr.appendChild(cell('state', stateWords[file.state] || file.state));
      tr.appendChild(cell('detail', file.detail));
      const save = cell('save', '');
      if (files[file.name] !== undefined) {
        save.appendChild(lazyDownload(file.name, files[file.name],
          'Save ' + file.name + ' of disk ' + disk.disk + ' from ' + imageName));
      }
      tr.appendChild(save);
      body.appendChild(tr);
    });
    return element('div', { className: 'table-wrap', role: 'region', tabindex: '0', 'aria-labelledby': id }, [
      element('table', { className: 'files', role: 'table', 'aria-labelledby': id }, [
        // The disk's summary above says the same to the eye.
        element('caption', { id: id, className: 'unseen', text: title }), element('thead', { role: 'rowgroup' }, [head]), body,
      ]),
    ]);
  }

  // Disks with files that are damaged or not cut are shown open, the first
  // few of them; the others fold away.
  const disksOpen = 4;
  // The longest the page draws at a time before it lets the browser answer
  // what else came in, in milliseconds.
  const drawingSlice = 25;
  let sections = 0;

  function startSection(image, from, outcomeName, statusText) {
    const number = ++sections;
    const headingId = 'image-' + number;
    const section = element('section', {
      className: 'image outcome-' + outcomeName, 'aria-labelledby': headingId,
      'data-image': image, 'data-outcome': outcomeName, 'data-status': statusText,
    });
    section.appendChild(element('h2', { id: headingId, className: 'image-name', text: image }));
    // The headline: where the image came from, when it was inside an
    // archive, then the outcome in words.
    const band = element('p', { className: 'outcome' });
    if (from !== null) {
      band.appendChild(element('span', {
        className: 'from',
        text: 'From “' + from.entry + '” in ' + archiveWords(from.kind) + ', ' + from.archive + '.',
      }));
    }
    section.appendChild(band);
    return { section: section, number: number, headingId: headingId, headline: band };
  }

  // The headline's words: the outcome, or why the browser could not read
  // the image, and whether the files can be offered.
  function imageHeadline(result, outcome) {
    let words = headline(outcome);
    if (result.readRefused && outcome.outcome === 'trouble') {
      words = 'The browser could not read the whole image: the file changed or went away while it was read. ' +
        'Give it again once nothing is writing to it.';
    }
    if (!result.filesMatch) {
      words += ' (The files the tool wrote do not match its account of them; the page offers none.)';
    }
    return words;
  }

  // The link that saves every file cut, when the files can be offered.
  function drawSaveAll(section, result) {
    if (result.zip === null || !result.filesMatch) {
      return;
    }
    const several = result.disks.length > 1;
    const label = 'Save all ' + result.zip.count + ' files cut from ' + result.image + ' as ' + result.zip.name;
    const link = download(result.zip.name, result.zip.bytes, label);
    link.classList.add('zip');
    section.appendChild(element('p', { className: 'actions' }, [
      'Save all ' + result.zip.count + ' files as ', link,
      several ? ' (a folder for each disk).' : '.',
    ]));
  }

  // One disk taken, folded: its summary, its identification sector's
  // damage and the table of its files.
  function diskDetails(disk, files, headingId, image) {
    const title = 'Disk ' + disk.disk + ': ' + diskSummary(disk);
    const id = headingId + '-disk-' + disk.disk;
    const notes = [];
    if (disk.idDamage) {
      notes.push(element('p', {
        className: 'note',
        text: 'Its identification sector was read with ' + disk.idDamage.words + '.',
      }));
    }
    return element('details', { className: 'disk', 'data-disk': String(disk.disk) },
      [element('summary', { text: title })].concat(notes, [table(disk, files, id, title, image)]));
  }

  // Every disk taken. A disk whose files were all cut whole folds away; the
  // first few with damaged or missing files come open.
  async function drawDisks(section, headingId, result) {
    const filesOf = {};
    result.disks.forEach(function (disk) {
      filesOf[disk.disk] = result.filesMatch ? disk.files : {};
    });
    let opened = 0;
    let slice = performance.now();
    for (const disk of result.outcome.taken) {
      const details = diskDetails(disk, filesOf[disk.disk] || {}, headingId, result.image);
      const troubled = disk.files.some(function (file) { return file.state !== 'cut'; });
      if (troubled && opened < disksOpen) {
        details.open = true;
        ++opened;
      }
      section.appendChild(details);
      // Many disks are drawn a few at a time, so the page stays quick to
      // answer.
      if (performance.now() - slice > drawingSlice) {
        await nextFrame();
        slice = performance.now();
      }
    }
  }

  // What the tool printed, folded unless the run went wrong.
  function drawPrinted(section, headingId, result) {
    const details = element('details', { className: 'details' }, [
      element('summary', { text: 'Details: what d88cut printed, exit status ' + result.printed.status }),
      element('p', { className: 'command', text: 'd88cut ' + result.args.join(' ') }),
      printed('Standard output', result.printed.out, 'stdout', headingId + '-out'),
      printed('Standard error', result.printed.err, 'stderr', headingId + '-err'),
    ]);
    if (result.outcome.outcome === 'trouble' || result.outcome.outcome === 'changed') {
      details.open = true;
    }
    section.appendChild(details);
  }

  async function drawImage(result) {
    const outcome = result.outcome;
    const drawn = startSection(result.image, result.from, outcome.outcome, String(result.printed.status));
    drawn.headline.appendChild(element('strong', { text: imageHeadline(result, outcome) }));
    results.appendChild(drawn.section);
    drawSaveAll(drawn.section, result);
    await drawDisks(drawn.section, drawn.headingId, result);
    drawPrinted(drawn.section, drawn.headingId, result);
    return outcome.outcome;
  }

  function drawRefusal(image, from, what, text) {
    const drawn = startSection(image, from, what === 'failed' ? 'trouble' : 'not-d88', 'page');
    drawn.section.setAttribute('data-refused', what);
    drawn.headline.appendChild(element('strong', { text: text }));
    results.appendChild(drawn.section);
    clear.hidden = false;
  }

  // --- The workers --------------------------------------------------------------
  const workerSource = ['worker-zip', 'worker-tool', 'worker-script'].map(function (id) {
    return document.getElementById(id).textContent;
  }).join('\n;\n');
  const workerAddress = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));

  // A worker with the tool started in it, and a promise of its first word.
  function startWorker() {
    const worker = new Worker(workerAddress);
    const queue = [];
    let waiting = null;
    worker.onmessage = function (event) {
      if (waiting !== null) {
        const resolve = waiting;
        waiting = null;
        resolve(event.data);
      } else {
        queue.push(event.data);
      }
    };
    worker.onerror = function (event) {
      event.preventDefault();
      worker.onmessage({ data: { type: 'broken', words: event.message || 'the worker stopped' } });
    };
    const next = function () {
      if (queue.length > 0) {
        return Promise.resolve(queue.shift());
      }
      return new Promise(function (resolve) { waiting = resolve; });
    };
    return { worker: worker, ready: next(), next: next };
  }

  // The next file's worker is started while the page waits.
  let spare = startWorker();
  let imagesGiven = 0;
  let busy = Promise.resolve();

  async function takeFile(file, forced, summary) {
    const helper = spare;
    spare = startWorker();
    const first = await helper.ready;
    if (first.type !== 'ready') {
      drawRefusal(file.name, null, 'failed', 'The cutter could not start in this browser: ' + first.words);
      summary.push(file.name + ': failed');
      helper.worker.terminate();
      return;
    }
    helper.worker.postMessage({ file: file, forced: forced });
    for (;;) {
      const message = await helper.next();
      if (message.type === 'done') {
        break;
      }
      if (message.type === 'image') {
        clear.hidden = false;
        const outcome = await drawImage(message);
        summary.push(message.image + ': ' + (statusWords[outcome] || outcome));
      } else if (message.type === 'refused') {
        drawRefusal(message.image, message.from, message.what, refusals[message.what](message.words));
        summary.push(message.image + ': ' + (message.what === 'member' ? 'not read' : 'not a D88 image'));
      } else {
        drawRefusal(file.name, null, 'failed', 'The cutter failed inside the page: ' + message.words);
        summary.push(file.name + ': failed');
        if (message.type === 'broken') {
          break;
        }
      }
    }
    // All the worker held goes with it.
    helper.worker.terminate();
  }

  async function takeFiles(files, forced) {
    const started = performance.now();
    status.textContent = 'Cutting ' + plural(files.length, 'file', 'files') + '…';
    const summary = [];
    for (const file of files) {
      await takeFile(file, forced, summary);
      ++imagesGiven;
      const last = results.lastElementChild;
      if (last !== null) {
        last.setAttribute('data-elapsed-ms', (performance.now() - started).toFixed(1));
      }
    }
    status.textContent = 'Done. ' + summary.join('; ') + '.';
    document.body.setAttribute('data-images-done', String(imagesGiven));
  }

  // Files given while others are cut wait their turn.
  function give(fileList) {
    const files = Array.prototype.slice.call(fileList);
    if (files.length === 0) {
      return busy;
    }
    const forced = force.checked;
    busy = busy.then(function () { return takeFiles(files, forced); });
    return busy;
  }

  clear.addEventListener('click', function () {
    addresses.forEach(function (url) { URL.revokeObjectURL(url); });
    addresses = [];
    while (results.firstChild) {
      results.removeChild(results.firstChild);
    }
    clear.hidden = true;
    status.textContent = 'Ready: give the page one or more images.';
    picker.focus();
  });

  picker.addEventListener('change', function () {
    give(picker.files).finally(function () { picker.value = ''; });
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
      give(event.dataTransfer.files);
    }
  });
  // A file dropped beside the zone is not opened by the browser instead.
  window.addEventListener('dragover', function (event) { event.preventDefault(); });
  window.addEventListener('drop', function (event) { event.preventDefault(); });

  // The first worker says whether the tool starts in this browser; it
  // stays ready for the first file.
  spare.ready.then(function (message) {
    if (message.type === 'ready') {
      status.textContent = 'Ready: give the page one or more images.';
      document.body.setAttribute('data-ready', 'true');
    } else {
      status.textContent = 'The cutter could not start in this browser: ' + message.words;
    }
  });
})();
