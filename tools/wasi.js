// A small WASI (preview 1) for the WebAssembly builds of pick-sim and
// pick-scenario (wasm/), in the playground's page and in Node alike: one
// run of a program over a folder held in memory, its standard input given
// as bytes, its standard output and error kept. It has what those programs
// import and no more (no clock, no randomness, nothing outside the folder),
// so a run gives the same bytes wherever it runs and reaches nothing else.
// It also gives the "pick" imports of wasm/program_end.cc: a run of pick's
// core that ends as the program ends comes back to its caller (the check)
// through a JavaScript try, since the build has no long jump.
//
//   const { status, stdout, stderr, files } =
//       await PickWasi.run(module, { args, env, files, stdin });
//
// module: a compiled WebAssembly.Module; args: argv, the program's name
// first, each a string (given as UTF-8) or a Uint8Array (its bytes); env: an
// object of variables; files: path -> Uint8Array, folders
// separated by "/" and made by the paths in them; stdin: a Uint8Array. The
// answer's files are the folder after the run.
(function () {
  "use strict";

  const E = { SUCCESS: 0, BADF: 8, EXIST: 20, INVAL: 28, ISDIR: 31, NOENT: 44, NOTDIR: 54,
              SPIPE: 70, NOTCAPABLE: 76 };
  const FILETYPE = { CHARACTER_DEVICE: 2, DIRECTORY: 3, REGULAR_FILE: 4 };
  const O_CREAT = 1, O_DIRECTORY = 2, O_EXCL = 4, O_TRUNC = 8;
  const FD_APPEND = 1;
  const ALL_RIGHTS = 0xffffffffffffffffn;
  // A terminal-like stream: no seek or tell, which is how wasi-libc tells
  // a character device (isatty).
  const STREAM_RIGHTS = ALL_RIGHTS & ~(4n | 32n);
  const DIRENT_HEADER = 24;

  class Exit {
    constructor(code) { this.code = code; }
  }
  class RunEnded {}

  const encoder = new TextEncoder();

  function concat(chunks) {
    const out = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
    let at = 0;
    for (const c of chunks) { out.set(c, at); at += c.length; }
    return out;
  }

  // "a/./b/../c" as "a/c"; null when it leaves the folder.
  function normal(path) {
    const parts = [];
    for (const p of path.split("/")) {
      if (p === "" || p === ".") continue;
      if (p === "..") {
        if (!parts.length) return null;
        parts.pop();
      } else {
        parts.push(p);
      }
    }
    return parts.join("/");
  }

  async function run(module, { args = ["program"], env = {}, files = {}, stdin = new Uint8Array(0) } = {}) {
    const tree = new Map();  // path -> Uint8Array
    for (const [name, bytes] of Object.entries(files)) tree.set(normal(name), new Uint8Array(bytes));
    const isFolder = (path) => path === "" ||
        [...tree.keys()].some((name) => name.startsWith(path + "/"));
    const out = [], err = [];
    let stdinAt = 0;
    // fd -> { folder, path, at, append }
    const fds = new Map([[3, { folder: true, path: "" }]]);
    let nextFd = 4;
    let instance = null;

    const view = () => new DataView(instance.exports.memory.buffer);
    const bytes = () => new Uint8Array(instance.exports.memory.buffer);
    const text = (ptr, len) => new TextDecoder().decode(bytes().subarray(ptr, ptr + len));

    // Each (pointer, length) of an iovec array.
    function iovecs(ptr, count) {
      const v = view(), list = [];
      for (let i = 0; i < count; i++) list.push([v.getUint32(ptr + 8 * i, true), v.getUint32(ptr + 8 * i + 4, true)]);
      return list;
    }

    function strings(list) {
      return list.map((s) => concat([typeof s === "string" ? encoder.encode(s) : s, new Uint8Array(1)]));
    }
    const argv = strings(args);
    const envp = strings(Object.entries(env).map(([k, v]) => `${k}=${v}`));
    function sizes(list, countPtr, sizePtr) {
      view().setUint32(countPtr, list.length, true);
      view().setUint32(sizePtr, list.reduce((n, s) => n + s.length, 0), true);
      return E.SUCCESS;
    }
    function fill(list, ptrs, buf) {
      for (const s of list) {
        view().setUint32(ptrs, buf, true);
        bytes().set(s, buf);
        ptrs += 4;
        buf += s.length;
      }
      return E.SUCCESS;
    }

    function statType(fd) {
      if (fd <= 2) return FILETYPE.CHARACTER_DEVICE;
      const f = fds.get(fd);
      return f && (f.folder ? FILETYPE.DIRECTORY : FILETYPE.REGULAR_FILE);
    }

    const wasi = {
      args_sizes_get: (c, s) => sizes(argv, c, s),
      args_get: (p, b) => fill(argv, p, b),
      environ_sizes_get: (c, s) => sizes(envp, c, s),
      environ_get: (p, b) => fill(envp, p, b),
      proc_exit: (code) => { throw new Exit(code); },
      fd_prestat_get(fd, ptr) {
        if (fd !== 3) return E.BADF;
        view().setUint8(ptr, 0);
        view().setUint32(ptr + 4, 1, true);
        return E.SUCCESS;
      },
      fd_prestat_dir_name(fd, ptr, len) {
        if (fd !== 3) return E.BADF;
        if (len >= 1) bytes()[ptr] = 0x2f;  // "/"
        return E.SUCCESS;
      },
      fd_fdstat_get(fd, ptr) {
        const type = statType(fd);
        if (!type) return E.BADF;
        const v = view();
        v.setUint8(ptr, type);
        v.setUint16(ptr + 2, 0, true);
        v.setBigUint64(ptr + 8, fd <= 2 ? STREAM_RIGHTS : ALL_RIGHTS, true);
        v.setBigUint64(ptr + 16, ALL_RIGHTS, true);
        return E.SUCCESS;
      },
      fd_fdstat_set_flags: (fd) => (statType(fd) ? E.SUCCESS : E.BADF),
      fd_filestat_get(fd, ptr) {
        const type = statType(fd);
        if (!type) return E.BADF;
        const f = fds.get(fd);
        const size = f && !f.folder ? tree.get(f.path).length : 0;
        const v = view();
        for (let i = 0; i < 64; i += 8) v.setBigUint64(ptr + i, 0n, true);
        v.setBigUint64(ptr + 8, BigInt(fd), true);
        v.setUint8(ptr + 16, type);
        v.setBigUint64(ptr + 24, 1n, true);
        v.setBigUint64(ptr + 32, BigInt(size), true);
        return E.SUCCESS;
      },
      path_open(dirFd, _lookup, pathPtr, pathLen, oflags, _base, _inheriting, fdflags, fdPtr) {
        const dir = fds.get(dirFd);
        if (!dir || !dir.folder) return E.BADF;
        const path = normal((dir.path ? dir.path + "/" : "") + text(pathPtr, pathLen));
        if (path === null) return E.NOTCAPABLE;
        let folder = false;
        if (tree.has(path)) {
          if (oflags & O_CREAT && oflags & O_EXCL) return E.EXIST;
          if (oflags & O_DIRECTORY) return E.NOTDIR;
          if (oflags & O_TRUNC) tree.set(path, new Uint8Array(0));
        } else if (isFolder(path)) {
          if (oflags & O_CREAT && oflags & O_EXCL) return E.EXIST;
          folder = true;
        } else {
          if (!(oflags & O_CREAT)) return E.NOENT;
          if (oflags & O_DIRECTORY) return E.INVAL;
          const parent = path.includes("/") ? path.slice(0, path.lastIndexOf("/")) : "";
          if (tree.has(parent)) return E.NOTDIR;
          if (!isFolder(parent)) return E.NOENT;
          tree.set(path, new Uint8Array(0));
        }
        const fd = nextFd++;
        fds.set(fd, { folder, path, at: 0, append: (fdflags & FD_APPEND) !== 0 });
        view().setUint32(fdPtr, fd, true);
        return E.SUCCESS;
      },
      // The standard streams and the folder stay open.
      fd_close(fd) {
        if (fd <= 3) return E.SUCCESS;
        return fds.delete(fd) ? E.SUCCESS : E.BADF;
      },
      fd_read(fd, iovs, count, nreadPtr) {
        let done = 0;
        const f = fds.get(fd);
        if (fd !== 0 && (!f || f.folder)) return f ? E.ISDIR : E.BADF;
        const source = fd === 0 ? stdin : tree.get(f.path);
        for (const [ptr, len] of iovecs(iovs, count)) {
          const at = fd === 0 ? stdinAt : f.at;
          const piece = source.subarray(at, Math.min(source.length, at + len));
          bytes().set(piece, ptr);
          if (fd === 0) stdinAt += piece.length; else f.at += piece.length;
          done += piece.length;
          if (piece.length < len) break;
        }
        view().setUint32(nreadPtr, done, true);
        return E.SUCCESS;
      },
      fd_write(fd, iovs, count, nwrittenPtr) {
        const pieces = iovecs(iovs, count).map(([ptr, len]) => bytes().slice(ptr, ptr + len));
        const all = concat(pieces);
        if (fd === 1) {
          out.push(all);
        } else if (fd === 2) {
          err.push(all);
        } else {
          const f = fds.get(fd);
          if (!f || f.folder) return f ? E.ISDIR : E.BADF;
          const old = tree.get(f.path);
          if (f.append) f.at = old.length;
          const grown = new Uint8Array(Math.max(old.length, f.at + all.length));
          grown.set(old);
          grown.set(all, f.at);
          tree.set(f.path, grown);
          f.at += all.length;
        }
        view().setUint32(nwrittenPtr, all.length, true);
        return E.SUCCESS;
      },
      fd_seek(fd, offset, whence, resultPtr) {
        const f = fds.get(fd);
        if (fd <= 2) return E.SPIPE;
        if (!f || f.folder) return E.BADF;
        const base = whence === 0 ? 0 : whence === 1 ? f.at : tree.get(f.path).length;
        const at = base + Number(offset);
        if (at < 0 || whence > 2) return E.INVAL;
        f.at = at;
        view().setBigUint64(resultPtr, BigInt(at), true);
        return E.SUCCESS;
      },
      fd_readdir(fd, buf, len, cookie, usedPtr) {
        const f = fds.get(fd);
        if (!f || !f.folder) return f ? E.NOTDIR : E.BADF;
        const prefix = f.path ? f.path + "/" : "";
        const names = [".", ".."];
        for (const name of tree.keys()) {
          if (!name.startsWith(prefix)) continue;
          const first = name.slice(prefix.length).split("/")[0];
          if (!names.includes(first)) names.push(first);
        }
        const entries = [];
        for (let i = Number(cookie); i < names.length; i++) {
          const name = encoder.encode(names[i]);
          const entry = new Uint8Array(DIRENT_HEADER + name.length);
          const v = new DataView(entry.buffer);
          v.setBigUint64(0, BigInt(i + 1), true);
          v.setBigUint64(8, BigInt(i + 1), true);
          v.setUint32(16, name.length, true);
          const child = prefix + names[i];
          v.setUint8(20, i < 2 || !tree.has(child) ? FILETYPE.DIRECTORY : FILETYPE.REGULAR_FILE);
          entry.set(name, DIRENT_HEADER);
          entries.push(entry);
        }
        const all = concat(entries).subarray(0, len);
        bytes().set(all, buf);
        view().setUint32(usedPtr, all.length, true);
        return E.SUCCESS;
      },
    };

    const pick = {
      // call(body) through the function table; 1 when it returned, 0 when
      // the program's end (end_run's throw) unwound its frames, whose moves
      // of the shadow stack pointer are then put back.
      run(call, body) {
        const stack = instance.exports.__stack_pointer.value;
        try {
          instance.exports.__indirect_function_table.get(call)(body);
          return 1;
        } catch (e) {
          if (!(e instanceof RunEnded)) throw e;
          instance.exports.__stack_pointer.value = stack;
          return 0;
        }
      },
      end_run() { throw new RunEnded(); },
    };

    instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi, pick });
    let status = 0;
    try {
      instance.exports._start();
    } catch (e) {
      if (!(e instanceof Exit)) throw e;
      status = e.code;
    }
    return { status, stdout: concat(out), stderr: concat(err), files: Object.fromEntries(tree) };
  }

  // The page's emulator loader keeps a global `module` of its own, so only
  // a Node has no window.
  const api = { run };
  if (typeof window === "undefined") module.exports = api;
  else window.PickWasi = api;
})();
