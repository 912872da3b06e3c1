// The saved game in the browser's storage (IndexedDB), for the game's
// key-value store (engine/web/WebKeyValueStore.cpp).
//
// orblixOpenStore() reads every value before the game starts and finds out
// whether this tab owns the saved game: the first tab takes a lock that the
// browser holds until the tab is gone (closed, crashed or navigated away);
// a second tab finds it taken, reads the values and writes nothing.
//
// commit(changes) writes one commit as one transaction: every [key, type,
// value] put and every [key] deleted, all or none. `acknowledged` counts
// the transactions the browser has completed; a failed one leaves
// `failure` set and its changes go out again, first, with the next commit.
"use strict";
(function () {
  const DATABASE = "orblix";
  const VALUES = "values";
  const LOCK = "orblix-saved-game";

  // Resolves to true when this tab now holds the saved game's lock.
  function takeLock() {
    if (!navigator.locks) return Promise.resolve(true); // no way to tell: the only tab
    return new Promise((decided) => {
      navigator.locks.request(LOCK, {ifAvailable: true}, (lock) => {
        decided(!!lock);
        // Held for the tab's whole life.
        return lock ? new Promise(() => {}) : undefined;
      }).catch(() => decided(true));
    });
  }

  function openDatabase() {
    return new Promise((resolve, reject) => {
      if (!window.indexedDB) {
        reject(new Error("this browser has no storage for web pages"));
        return;
      }
      const request = indexedDB.open(DATABASE, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(VALUES);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error || new Error("the storage could not be opened"));
      request.onblocked = () => reject(new Error("the storage is blocked by another tab"));
    });
  }

  function readAll(db) {
    return new Promise((resolve, reject) => {
      const tx = db.transaction(VALUES, "readonly");
      const store = tx.objectStore(VALUES);
      const keys = store.getAllKeys();
      const values = store.getAll();
      tx.oncomplete = () => {
        const records = [];
        keys.result.forEach((key, i) => {
          const v = values.result[i];
          if (typeof key === "string" && v && typeof v.type === "string" && typeof v.value === "string")
            records.push([key, v.type, v.value]);
        });
        resolve(records);
      };
      tx.onerror = () => reject(tx.error);
    });
  }

  window.orblixOpenStore = async function () {
    const s = {owner: false, problem: "", records: [], retry: [], submitted: 0, acknowledged: 0, failure: "", db: null};
    try {
      const [owner, db] = await Promise.all([takeLock(), openDatabase()]);
      s.owner = owner;
      s.db = db;
      s.records = await readAll(db);
      // Another tab upgrading the storage: this one lets go and says so.
      db.onversionchange = () => { db.close(); s.db = null; s.failure = "the storage was closed by another tab"; };
    } catch (e) {
      s.problem = "the browser's storage cannot be used (" + (e && e.message ? e.message : e) + ")";
    }
    s.commit = function (changes) {
      if (!s.db) {
        s.failure = s.failure || "the browser's storage is not open";
        s.retry = s.retry.concat(changes);
        return false;
      }
      const all = s.retry.concat(changes);
      s.retry = [];
      let tx;
      try {
        tx = s.db.transaction(VALUES, "readwrite");
        const store = tx.objectStore(VALUES);
        for (const c of all) {
          if (c.length === 1) store.delete(c[0]);
          else store.put({type: c[1], value: c[2]}, c[0]);
        }
      } catch (e) {
        s.failure = "saving failed: " + (e && e.message ? e.message : e);
        s.retry = all.concat(s.retry);
        return false;
      }
      s.submitted++;
      tx.oncomplete = () => { s.acknowledged++; s.failure = ""; };
      const failed = () => {
        s.failure = "saving failed: " + (tx.error && tx.error.message ? tx.error.message : "the transaction was refused");
        s.retry = all.concat(s.retry);
      };
      tx.onabort = failed; // also after an error: once per failed transaction
      return true;
    };
    return s;
  };
})();
