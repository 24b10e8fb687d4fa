// The occulted-signal check's cumulative results file, kept in the browser's storage across runs
// and visits as the file beside the recordings is kept on disk: its bytes exactly, in base 64.
'use strict';

const NocturoStorage = (() => {
  const kKey = 'nocturo.CheckOccultSignal_Results';
  let memory = null;  // where the browser keeps no storage for the page

  function storage() {
    try {
      return window.localStorage;
    } catch (error) {
      return null;
    }
  }

  function toBase64(bytes) {
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
    }
    return btoa(text);
  }

  function fromBase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let at = 0; at < raw.length; ++at) bytes[at] = raw.charCodeAt(at);
    return bytes;
  }

  return {
    // The file's bytes, or null when there is none yet.
    load() {
      const kept = storage();
      if (!kept) return memory;
      const text = kept.getItem(kKey);
      return text === null ? null : fromBase64(text);
    },
    // False when the browser refused to keep it (the page still holds it until it is closed).
    save(bytes) {
      memory = bytes;
      const kept = storage();
      if (!kept) return false;
      try {
        kept.setItem(kKey, toBase64(bytes));
        return true;
      } catch (error) {
        return false;
      }
    },
    clear() {
      memory = null;
      const kept = storage();
      if (kept) kept.removeItem(kKey);
    },
  };
})();
