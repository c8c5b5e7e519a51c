// The names of the folders in the zips the page offers, made from the name
// of a file or of an archive's member, as the command line names the
// folder of each image of an archive: a name that cannot climb out of the
// folder it is unpacked into, nor be refused by the system it is unpacked
// on. The folder takes the last part of the name (after its last / or \)
// without its extension, and of that
//   - a control character, a separator or a character Windows refuses in a
//     name (: * ? " < > |) becomes _;
//   - a run of dots becomes one dot, and dots and blanks at the end go
//     (Windows drops them), so that no name is or holds "..";
//   - nothing left gives "disk";
//   - a name Windows keeps for a device (CON, PRN, AUX, NUL, CONIN$,
//     CONOUT$, COM1-9, LPT1-9, whatever follows a dot) gets a _ after it;
//   - a name already given to an image of the same file (letters' case
//     aside) gets a number, "NAME (2)", "NAME (3)".
'use strict';

class FolderNames {
  constructor() {
    this.given = new Set();
  }

  // The longest name kept, in characters.
  static get longest() {
    return 200;
  }

  static safe(name) {
    const base = name.slice(Math.max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
    const dot = base.lastIndexOf('.');
    const stem = Array.from(dot > 0 ? base.slice(0, dot) : base).slice(0, FolderNames.longest);
    let safe = stem.map(function (c) {
      const code = c.codePointAt(0);
      return code < 0x20 || (code >= 0x7f && code < 0xa0) || '/\\:*?"<>|'.indexOf(c) >= 0 ? '_' : c;
    }).join('');
    safe = safe.replace(/\.{2,}/g, '.').replace(/[. ]+$/, '');
    if (safe === '') {
      return 'disk';
    }
    return /^(con|prn|aux|nul|conin\$|conout\$|com[1-9]|lpt[1-9])(\.|$)/i.test(safe) ? safe + '_' : safe;
  }

  // The folder's name for `name`, not given before by this worker.
  take(name) {
    const safe = FolderNames.safe(name);
    let taken = safe;
    for (let number = 2; this.given.has(taken.toLowerCase()); ++number) {
      taken = safe + ' (' + number + ')';
    }
    this.given.add(taken.toLowerCase());
    return taken;
  }
}
