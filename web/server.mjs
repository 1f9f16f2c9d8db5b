// A static file server for the built page, on 127.0.0.1 only.
//   node web/server.mjs DIR [PORT]    serves DIR until stopped (PORT 0: any free port)
// Tests import serve() and close the server themselves.
import { constants } from 'node:fs';
import { open, realpath } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
};

async function respond(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch {
    response.writeHead(400).end();
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(root, path.normalize(name));
  if (!file.startsWith(root + path.sep)) {
    response.writeHead(403).end();
    return;
  }
  // The file itself, links followed, must lie inside the folder; it is opened once and
  // served from that handle, so that a file that goes or changes meanwhile (a rebuild while
  // serving) is answered for and never ends the server.
  let handle;
  let info;
  try {
    const real = await realpath(file);
    if (!real.startsWith(root + path.sep)) {
      response.writeHead(403, { 'Content-Type': 'text/plain' }).end('forbidden\n');
      return;
    }
    // Not waiting for a writer should the name be a FIFO, which isFile() then refuses.
    handle = await open(real, constants.O_RDONLY | constants.O_NOFOLLOW | constants.O_NONBLOCK);
    info = await handle.stat();
    if (!info.isFile()) throw Object.assign(new Error('not a file'), { code: 'ENOENT' });
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': info.size,
      'Cache-Control': 'no-cache',
    });
  } catch (error) {
    await handle?.close().catch(() => {});
    const status = statusOf(error);
    response.writeHead(status, { 'Content-Type': 'text/plain' }).end(`${reasons[status]}\n`);
    return;
  }
  if (request.method === 'HEAD' || info.size === 0) {
    await handle.close();
    response.end();
    return;
  }
  // Exactly the bytes announced, even if the file grows meanwhile; closes the handle when done.
  const stream = handle.createReadStream({ start: 0, end: info.size - 1 });
  stream.on('error', () => response.destroy());
  stream.pipe(response);
}

const reasons = { 403: 'forbidden', 404: 'not found', 500: 'cannot read' };

function statusOf(error) {
  switch (error?.code) {
    case 'ENOENT':
    case 'ENOTDIR':
    case 'EISDIR':
      return 404;
    case 'EACCES':
    case 'EPERM':
    case 'ELOOP': // a link in the last place, swapped in after the check
      return 403;
    default:
      return 500;
  }
}

// Resolves to { server, url } once listening.
export async function serve(dir, port = 0) {
  // Real path, so that links inside are judged against where the folder really is.
  const root = await realpath(path.resolve(dir));
  const server = http.createServer((request, response) => {
    respond(root, request, response).catch(() => response.destroy());
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dir, port = '8000'] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node web/server.mjs DIR [PORT]');
    process.exit(2);
  }
  serve(dir, Number(port)).then(
    ({ url }) => console.log(`Serving ${dir} at ${url}\nOpen ${url} in a browser; Ctrl-C stops the server.`),
    (error) => {
      console.error(`cannot serve ${dir} on 127.0.0.1:${port}: ${error.message}`);
      process.exit(1);
    });
}
