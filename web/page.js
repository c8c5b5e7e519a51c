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
  // The page's sentences come from the catalogue (po/, made into pageWords
  // by cmake/page_words.cmake), in the language the reader chose with the
  // switch, or else the first of the browser's languages the page has.
  const languageKey = 'd88cut.language';
  function storedLanguage() {
    try {
      return window.localStorage.getItem(languageKey);
    } catch (e) {
      return null;
    }
  }
  function browserLanguage() {
    const wanted = (navigator.languages && navigator.languages.length > 0) ? navigator.languages
      : [navigator.language || 'en'];
    for (const tag of wanted) {
      const code = String(tag).toLowerCase().split('-')[0];
      if (Object.prototype.hasOwnProperty.call(pageWords, code)) {
        return code;
      }
    }
    return 'en';
  }
  let language = storedLanguage();
  if (!Object.prototype.hasOwnProperty.call(pageWords, language)) {
    language = browserLanguage();
  }

  // Which of a sentence's two forms a count takes, by the language's rule.
  function formOf(count) {
    const rule = pageWords[language].plural;
    if (rule === 'none') {
      return 0;
    }
    return (rule === 'moreThanOne' ? count > 1 : count !== 1) ? 1 : 0;
  }

  // The sentence `name` (page. and its name in po/) with its arguments {1}, {2}, ... put
  // in; `count` chooses the plural form.
  function sayCounted(name, count, args) {
    const key = name.replace(/^page\./, '');
    const forms = pageWords[language].texts[key] || pageWords.en.texts[key];
    return forms[formOf(count)].replace(/\{([1-9])\}/g, function (all, n) {
      const arg = args ? args[n - 1] : undefined;
      return arg === undefined ? all : String(typeof arg === 'function' ? arg() : arg);
    });
  }
  function say(name, args) {
    return sayCounted(name, 1, args);
  }

  // The sentence as a list of texts and nodes, for a sentence with a link
  // among its arguments.
  function sayParts(name, count, args) {
    const key = name.replace(/^page\./, '');
    const forms = pageWords[language].texts[key] || pageWords.en.texts[key];
    return forms[formOf(count)].split(/(\{[1-9]\})/).filter(function (part) {
      return part !== '';
    }).map(function (part) {
      const number = /^\{([1-9])\}$/.exec(part);
      const arg = number ? args[number[1] - 1] : part;
      return typeof arg === 'object' ? arg : String(arg);
    });
  }

  // The page's own texts (each element with data-words names its
  // sentence), the status line and the switch, in the language chosen.
  let statusNow = ['page.loading', 1, []];
  function setStatus(name, count, args) {
    statusNow = [name, count === undefined ? 1 : count, args || []];
    status.textContent = sayCounted(statusNow[0], statusNow[1], statusNow[2]);
  }
  function showLanguage() {
    document.documentElement.lang = language;
    document.title = say('page.title');
    const version = document.body.getAttribute('data-version');
    document.querySelectorAll('[data-words]').forEach(function (node) {
      node.textContent = say(node.getAttribute('data-words'), [version]);
    });
    document.querySelectorAll('[data-language]').forEach(function (button) {
      button.setAttribute('aria-pressed', String(button.getAttribute('data-language') === language));
    });
    setStatus(statusNow[0], statusNow[1], statusNow[2]);
  }

  const stateWords = {
    'cut': 'page.stateCut',
    'damaged': 'page.stateDamaged',
    'not-cut': 'page.stateNotCut',
    'kept': 'page.stateKept',
    'not-written': 'page.stateNotWritten',
  };

  // Why a file was not cut, in a word or two.
  const stopWords = {
    'refused': 'page.stopRefused',
    'no-disk': 'page.stopNoDisk',
    'track-absent': 'page.stopTrackAbsent',
    'track-outside': 'page.stopTrackOutside',
    'not-found': 'page.stopNotFound',
    'image-ends-before': 'page.stopImageEnds',
    'image-ends-inside': 'page.stopImageEnds',
    'sector-short': 'page.stopSectorShort',
    'read-error': 'page.stopReadError',
  };

  // An archive the tool could not read (damaged, or made in a way
  // libarchive does not read) gets advice a user of the page can follow.
  const advisedKinds = ['zip', 'gzip', 'lzh', '7z', 'rar'];

  // Each outcome in a few words, for the line that sums up what was given.
  const statusWords = {
    'complete': 'page.statusComplete',
    'damaged': 'page.statusDamaged',
    'some-not-cut': 'page.statusSomeNotCut',
    'not-d88': 'page.statusNotD88',
    'none-known': 'page.statusNoneKnown',
    'changed': 'page.statusChanged',
    'trouble': 'page.statusTrouble',
    'forced': 'page.statusForced',
  };

  // What the page says itself, without a run of the tool.
  const refusals = {
    'no-image': function (words) {
      const held = JSON.parse(words);
      return held.members.length > 0 ? say('page.noImage', [archiveWords(held.kind), held.members.join(', ')])
        : say('page.noImageEmpty', [archiveWords(held.kind)]);
    },
    'member': function (words) {
      return say('page.memberUnread', [words]);
    },
  };

  // An archive's kind, as the tool names it, in words.
  const archiveKinds = {
    zip: 'page.kindZip', lzh: 'page.kindLzh', '7z': 'page.kind7z', rar: 'page.kindRar',
    tar: 'page.kindTar', cab: 'page.kindCab', cpio: 'page.kindCpio', iso9660: 'page.kindIso9660',
    gzip: 'page.kindGzip', bzip2: 'page.kindBzip2', xz: 'page.kindXz',
    lzma: 'page.kindLzma', compress: 'page.kindCompress', zstd: 'page.kindZstd',
  };
  function archiveWords(kind) {
    return say(archiveKinds[kind] || 'page.kindOther');
  }

  function listed(items) {
    if (items.length <= 1) {
      return items.join('');
    }
    let words = items[0];
    for (let i = 1; i < items.length - 1; ++i) {
      words = say('page.listMore', [words, items[i]]);
    }
    return say('page.listLast', [words, items[items.length - 1]]);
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
      return several ? say('page.fileOfDisk', [entry.file.name, entry.disk]) : entry.file.name;
    });
  }

  // The headline of a run, in words.
  function headline(outcome) {
    const disks = outcome.taken.length;
    const several = disks > 1;
    const files = allFiles(outcome);
    const damaged = files.filter(function (entry) { return entry.file.state === 'damaged'; });
    const notCut = files.filter(function (entry) { return entry.file.state === 'not-cut'; });
    switch (outcome.outcome) {
    case 'complete':
      return several ? sayCounted('page.allCutDisks', disks, [disks]) : say('page.allCut');
    case 'damaged':
      return several ? sayCounted('page.damagedDisks', damaged.length,
        [damaged.length, listed(fileNames(damaged, several)), disks])
        : sayCounted('page.damaged', damaged.length, [damaged.length, listed(fileNames(damaged, several))]);
    case 'some-not-cut':
      return notCutWords(files, notCut, damaged, several);
    case 'not-d88': {
      const kind = outcome.kind || {};
      const reason = advisedKinds.indexOf(kind.name) >= 0 ? kind.words + '; ' + say('page.archiveAdvice')
        : (kind.reason || say('page.noDiskHeader'));
      return say('page.notD88', [reason]);
    }
    case 'none-known':
      return outcome.disks === 1 ? say('page.noneKnownOne') : sayCounted('page.noneKnown', outcome.disks, [outcome.disks]);
    case 'changed':
      return say('page.changed');
    default:
      return say('page.trouble');
    }
  }

  // The headline of a run where some files could not be cut.
  function notCutWords(files, notCut, damaged, several) {
    const why = [];
    notCut.forEach(function (entry) {
      const word = entry.file.stop ? (stopWords[entry.file.stop.why] ? say(stopWords[entry.file.stop.why])
        : entry.file.stop.why) : say('page.stopNotRead');
      if (why.indexOf(word) < 0) {
        why.push(word);
      }
    });
    const cut = files.length - notCut.length;
    const first = sayCounted('page.notCut', notCut.length,
      [notCut.length, why.join(', '), listed(fileNames(notCut, several))]);
    const then = damaged.length > 0
      ? sayCounted('page.otherCutDamaged', cut, [cut, damaged.length, listed(fileNames(damaged, several))])
      : sayCounted('page.otherCut', cut, [cut]);
    return first + ' ' + then;
  }

  // The disks taken as asked (-f) that are not the known disk: the
  // headline says so first, in amber, whatever was cut from them.
  function forcedWords(outcome) {
    const forced = outcome.taken.filter(function (disk) { return !disk.recognised; }).length;
    if (forced === 0 || ['complete', 'damaged', 'some-not-cut'].indexOf(outcome.outcome) < 0) {
      return null;
    }
    return outcome.taken.length === 1 ? say('page.forcedOne') : sayCounted('page.forced', forced, [forced]);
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
    return sayCounted('page.bytes', count, [count.toLocaleString(language)]);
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
    const heading = element('h4', { id: id, text: body.length === 0 ? say('page.nothing', [title]) : title });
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
    const total = disk.files.length;
    const words = damaged > 0 ? sayCounted('page.diskCutDamaged', total, [cut, total, damaged])
      : sayCounted('page.diskCut', total, [cut, total]);
    return disk.recognised ? words : say('page.diskForced', [words]);
  }

  // The table of one disk's files, each file cut with its download.
  function table(disk, files, id, title, imageName) {
    // The roles are written out: on a narrow screen the rows are laid out
    // as blocks, and some browsers drop a table's meaning with its layout.
    const heads = ['page.headFile', 'page.headSize', 'page.headTrack', 'page.headSector', 'page.headState',
      'page.headDetail', 'page.headSave'].map(function (name) { return say(name); });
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
      tr.appendChild(cell('state', stateWords[file.state] ? say(stateWords[file.state]) : file.state));
      tr.appendChild(cell('detail', file.detail));
      const save = cell('save', '');
      if (files[file.name] !== undefined) {
        save.appendChild(lazyDownload(file.name, files[file.name],
          say('page.saveOne', [file.name, disk.disk, imageName])));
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
        text: say('page.from', [from.entry, archiveWords(from.kind), from.archive]),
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
      words = say('page.readRefused');
    }
    if (!result.filesMatch) {
      words += ' ' + say('page.filesMismatch');
    }
    return words;
  }

  // The link that saves every file cut, when the files can be offered.
  function drawSaveAll(section, result) {
    if (result.zip === null || !result.filesMatch) {
      return;
    }
    const several = result.disks.length > 1;
    const count = result.zip.count;
    const label = sayCounted('page.saveAllLabel', count, [count, result.image, result.zip.name]);
    const link = download(result.zip.name, result.zip.bytes, label);
    link.classList.add('zip');
    section.appendChild(element('p', { className: 'actions' },
      sayParts(several ? 'page.saveAllFolders' : 'page.saveAll', count, [count, link])));
  }

  // One disk taken, folded: its summary, its identification sector's
  // damage and the table of its files.
  function diskDetails(disk, files, headingId, image) {
    const title = say('page.diskTitle', [disk.disk, diskSummary(disk)]);
    const id = headingId + '-disk-' + disk.disk;
    const notes = [];
    if (disk.idDamage) {
      notes.push(element('p', {
        className: 'note',
        text: say('page.idDamage', [disk.idDamage.words]),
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
      element('summary', { text: say('page.details') }),
      element('p', { className: 'command', text: 'd88cut ' + result.args.join(' ') }),
      printed(say('page.stdout'), result.printed.out, 'stdout', headingId + '-out'),
      printed(say('page.stderr'), result.printed.err, 'stderr', headingId + '-err'),
    ]);
    if (result.outcome.outcome === 'trouble' || result.outcome.outcome === 'changed') {
      details.open = true;
    }
    section.appendChild(details);
  }

  async function drawImage(result) {
    const outcome = result.outcome;
    const drawn = startSection(result.image, result.from, outcome.outcome, String(result.printed.status));
    let words = imageHeadline(result, outcome);
    // A disk cut as asked though it is not the known disk: said first, in
    // a colour of its own.
    const forced = forcedWords(outcome);
    if (forced !== null) {
      words = forced + ' ' + words;
      drawn.section.classList.add('forced');
      drawn.section.setAttribute('data-forced', 'true');
    }
    drawn.headline.appendChild(element('strong', { text: words }));
    results.appendChild(drawn.section);
    drawSaveAll(drawn.section, result);
    await drawDisks(drawn.section, drawn.headingId, result);
    drawPrinted(drawn.section, drawn.headingId, result);
    return forced !== null ? 'forced' : outcome.outcome;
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
  // One worker script for each language, the tool's LANG set in it.
  const workerAddresses = {};
  function workerAddress() {
    if (workerAddresses[language] === undefined) {
      const lang = language === 'ja' ? 'ja_JP.UTF-8' : 'en_US.UTF-8';
      const source = 'self.d88cutLanguage = ' + JSON.stringify(lang) + ';\n' + workerSource;
      workerAddresses[language] = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    }
    return workerAddresses[language];
  }

  // A worker with the tool started in it, and a promise of its first word.
  function startWorker() {
    const worker = new Worker(workerAddress());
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
      worker.onmessage({ data: { type: 'broken', words: event.message || say('page.workerStopped') } });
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
      drawRefusal(file.name, null, 'failed', say('page.startFailed', [first.words]));
      summary.push([file.name, 'page.statusFailed']);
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
        summary.push([message.image, statusWords[outcome] || outcome]);
      } else if (message.type === 'refused') {
        drawRefusal(message.image, message.from, message.what, refusals[message.what](message.words));
        summary.push([message.image, message.what === 'member' ? 'page.statusNotRead' : 'page.statusNotD88']);
      } else {
        drawRefusal(file.name, null, 'failed', say('page.failedInside', [message.words]));
        summary.push([file.name, 'page.statusFailed']);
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
    setStatus('page.cutting', files.length, [files.length]);
    const summary = [];
    for (const file of files) {
      await takeFile(file, forced, summary);
      ++imagesGiven;
      const last = results.lastElementChild;
      if (last !== null) {
        last.setAttribute('data-elapsed-ms', (performance.now() - started).toFixed(1));
      }
    }
    // Said again in the other language when the switch is used.
    setStatus('page.done', 1, [function () {
      return summary.map(function (item) {
        return say('page.summaryItem', [item[0], /^page\./.test(item[1]) ? say(item[1]) : item[1]]);
      }).join(say('page.summaryJoin'));
    }]);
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
    setStatus('page.ready');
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

  // The switch of languages: remembered for the next visit, and told to
  // the workers started from now on, so the tool's own lines follow it.
  // What is drawn already stays as it was said.
  document.querySelectorAll('[data-language]').forEach(function (button) {
    button.addEventListener('click', function () {
      language = button.getAttribute('data-language');
      try {
        window.localStorage.setItem(languageKey, language);
      } catch (e) {
        // A browser that keeps nothing: the choice holds for this visit.
      }
      showLanguage();
      const old = spare;
      spare = startWorker();
      old.ready.then(function () { old.worker.terminate(); });
    });
  });
  showLanguage();

  // The first worker says whether the tool starts in this browser; it
  // stays ready for the first file.
  spare.ready.then(function (message) {
    if (message.type === 'ready') {
      setStatus('page.ready');
      document.body.setAttribute('data-ready', 'true');
    } else {
      setStatus('page.startFailed', 1, [message.words]);
    }
  });
})();
