// The names of the folders in the zips the page offers, made from the name
// of a file or of an archive's member: a name that cannot climb out of the
// folder it is unpacked into, nor be refused by the system it is unpacked
// on. A name keeps its letters, but
//   - separators (/ and \), control characters and the characters Windows
//     refuses in a name (< > : " | ? *) become _;
//   - a run of dots becomes one dot, and dots and spaces at either end go
//     (Windows drops those at the end), so no name is or holds "..";
//   - the part before the last dot is the folder's name, and the zip's;
//   - a name Windows keeps for a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9,
//     whatever follows a dot) gets a _ in front;
//   - nothing left gives "disk";
//   - a name already given to a folder gets a number, "NAME 2", "NAME 3".
'use strict';

class FolderNames {
  constructor() {
    this.given = new Set();
  }

  // The longest name kept, in characters.
  static get longest() {
    return 100;
  }

  static safe(name) {
    let safe = Array.from(name, function (c) {
      const code = c.codePointAt(0);
      return code < 0x20 || (code >= 0x7f && code < 0xa0) || '/\\<>:"|?*'.indexOf(c) >= 0 ? '_' : c;
    }).join('');
    safe = safe.replace(/\.{2,}/g, '.').replace(/^[. ]+|[. ]+$/g, '');
    const dot = safe.lastIndexOf('.');
    if (dot > 0) {
      safe = safe.slice(0, dot).replace(/[. ]+$/, '');
    }
    safe = Array.from(safe).slice(0, FolderNames.longest).join('').replace(/[. ]+$/, '');
    if (/^(con|prn|aux|nul|com[0-9\u00b9\u00b2\u00b3]|lpt[0-9\u00b9\u00b2\u00b3])(\.|$)/i.test(safe)) {
      safe = '_' + safe;
    }
    return safe === '' ? 'disk' : safe;
  }

  // The folder's name for `name`, not given before by this worker; the
  // names Windows takes for one (of another case) count as one.
  take(name) {
    const safe = FolderNames.safe(name);
    let taken = safe;
    for (let number = 2; this.given.has(taken.toLowerCase()); ++number) {
      taken = safe + ' ' + number;
    }
    this.given.add(taken.toLowerCase());
    return taken;
  }
}
