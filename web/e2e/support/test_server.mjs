// A loopback server for the browser tests: the built page, a small /api and the /ws sync bus.
//
//   const server = await start_test_server();      // options: { api: false } answers /api
//                                                   // with the page document, as the desktop host does
//   server.origin                                   // "http://127.0.0.1:<port>"
//   server.requests                                 // every /api request, in order:
//                                                   //   { method, path (with query), headers, body (raw text) }
//   server.set_friends(list)                        // GET /api/friends answers { friends: list }
//   server.set_friend_factory((body, friendId) => record) // what POST /api/friends stores and answers
//   server.set_claim(token, answer)                 // GET /api/claim/<token> answers it (else 404)
//   server.set_import_answer(answer)                // POST /api/friends/import-csv answers it
//   server.force_status(method, path, status, body) // that route (path without query) answers status
//                                                   //   with body (JSON unless a string; default { error: "Forced" })
//   server.frames                                   // text frames received on /ws, in order
//   server.sockets                                  // open /ws sockets
//   server.connections                              // every /ws connection: { at (ms), headers }
//   server.accept_ws = false                        // further /ws upgrades are refused
//   server.push(value)                              // sends JSON text of value to every open socket
//   server.push_raw(text)                           // sends the text as it is
//   server.drop_sockets()                           // cuts every open socket without a close frame
//   await wait_until(() => condition)               // polls until the condition holds (for up to
//                                                   // PATIENCE_MS, or a timeout_ms given after it)
//   await server.close()
//
// Default /api routes: GET/POST /api/friends (the created friend is the body plus a friendId),
// DELETE /api/friends/<id> (204, or 404 when unknown), GET/POST /api/claim/<token>,
// POST /api/friends/import-csv, POST /api/telemetry/report (204). Anything else: 404.
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { WebSocketServer } from 'ws';
import { PATIENCE_MS } from './patience.mjs';

export const DIST_DIR = fileURLToPath(new URL('../../dist', import.meta.url));

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
};

/** Like the host's asset table: the path, then with ".html" or "/index.html", else the page document. */
function dist_file(pathname) {
  for (const candidate of [pathname, `${pathname}.html`, `${pathname}/index.html`]) {
    const file = normalize(join(DIST_DIR, candidate));
    if (file.startsWith(DIST_DIR + sep) && existsSync(file) && statSync(file).isFile()) return file;
  }
  return join(DIST_DIR, 'index.html');
}

function serve_dist(pathname, res) {
  const file = dist_file(pathname);
  res.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
  res.end(readFileSync(file));
}

function send(res, status, body) {
  if (body === undefined || status === 204) {
    res.writeHead(status).end();
    return;
  }
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  res.writeHead(status, { 'Content-Type': typeof body === 'string' ? 'text/html' : 'application/json' }).end(text);
}

function parse_json(text) {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export async function wait_until(condition, timeout_ms = PATIENCE_MS) {
  const deadline = Date.now() + timeout_ms;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`condition not met within ${timeout_ms} ms: ${condition}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

export async function start_test_server({ api = true } = {}) {
  let friends = [];
  let next_friend = 1;
  let make_friend = (body, friendId) => ({ friendId, ...body });
  let import_answer;
  const claims = new Map();
  const forced = new Map();
  const requests = [];

  function answer_api(method, url, body) {
    const path = url.pathname;
    const forced_answer = forced.get(`${method} ${path}`);
    if (forced_answer) return forced_answer;
    const claim = /^\/api\/claim\/([^/]+)$/.exec(path);
    const friend = /^\/api\/friends\/([^/]+)$/.exec(path);
    if (method === 'GET' && path === '/api/friends') return [200, { friends }];
    if (method === 'POST' && path === '/api/friends') {
      const created = make_friend(parse_json(body), `friend-${next_friend++}`);
      friends = [...friends, created];
      return [201, { friend: created }];
    }
    if (method === 'POST' && path === '/api/friends/import-csv') {
      const lines = (parse_json(body)?.csvContent ?? '').split('\n').filter((line) => line.trim() !== '');
      return [200, import_answer ?? { importedCount: Math.max(lines.length - 1, 0) }];
    }
    if (method === 'DELETE' && friend) {
      const id = decodeURIComponent(friend[1]);
      if (!friends.some((f) => f.friendId === id)) return [404, { error: 'Friend not found' }];
      friends = friends.filter((f) => f.friendId !== id);
      return [204];
    }
    if (method === 'GET' && claim) {
      const found = claims.get(decodeURIComponent(claim[1]));
      return found === undefined ? [404, { error: 'Claim not found' }] : [200, found];
    }
    if (method === 'POST' && claim) return [200, { ok: true }];
    if (method === 'POST' && path === '/api/telemetry/report') return [204];
    return [404, { error: 'Not found' }];
  }

  const http = createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://loopback');
    let pathname = url.pathname;
    try {
      pathname = decodeURIComponent(pathname);
    } catch {
      // A malformed escape names no file: the page document answers, as the host would.
    }
    if (!api || !pathname.startsWith('/api/')) {
      serve_dist(pathname, res);
      return;
    }
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => {
      const body = Buffer.concat(chunks).toString('utf8');
      requests.push({ method: req.method, path: req.url, headers: req.headers, body });
      const [status, answer] = answer_api(req.method, url, body);
      send(res, status, answer);
    });
  });

  const wss = new WebSocketServer({ noServer: true });
  const server = {
    origin: '',
    requests,
    frames: [],
    sockets: new Set(),
    connections: [],
    accept_ws: true,
    set_friends(list) {
      friends = [...list];
    },
    set_friend_factory(factory) {
      make_friend = factory;
    },
    set_claim(token, answer) {
      claims.set(token, answer);
    },
    set_import_answer(answer) {
      import_answer = answer;
    },
    force_status(method, path, status, body = { error: 'Forced' }) {
      forced.set(`${method} ${path}`, [status, body]);
    },
    push(value) {
      server.push_raw(JSON.stringify(value));
    },
    push_raw(text) {
      for (const socket of server.sockets) socket.send(text);
    },
    drop_sockets() {
      for (const socket of server.sockets) socket.terminate();
    },
    close() {
      server.drop_sockets();
      wss.close();
      http.closeAllConnections();
      return new Promise((resolve) => http.close(resolve));
    },
  };

  http.on('upgrade', (req, socket, head) => {
    if (!server.accept_ws || new URL(req.url ?? '/', 'http://loopback').pathname !== '/ws') {
      socket.destroy();
      return;
    }
    wss.handleUpgrade(req, socket, head, (ws) => {
      server.connections.push({ at: Date.now(), headers: req.headers });
      server.sockets.add(ws);
      ws.on('message', (data, isBinary) => {
        if (!isBinary) server.frames.push(data.toString('utf8'));
      });
      ws.on('close', () => server.sockets.delete(ws));
    });
  });

  await new Promise((resolve) => http.listen(0, '127.0.0.1', resolve));
  server.origin = `http://127.0.0.1:${http.address().port}`;
  return server;
}
