#!/usr/bin/env node
// Serves one folder over HTTP on 127.0.0.1 (the browser build's page, for ./web and the browser
// tests). Usage: node scripts/serve.mjs DIR [PORT]   (PORT 0 or absent with --any: a free port)
// Prints "serving DIR at http://127.0.0.1:PORT/" once it listens. Files are revalidated by
// their modification time, so a reload after a rebuild takes the new game and a reload without
// one is answered from the browser's cache.
import { createServer } from 'node:http';
import { createReadStream, promises as fs } from 'node:fs';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.ico': 'image/x-icon',
};

export function serve(dir, port = 0) {
  const root = path.resolve(dir);
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://localhost');
      let rel = decodeURIComponent(url.pathname);
      if (rel.endsWith('/')) rel += 'index.html';
      const file = path.resolve(root, '.' + rel);
      if (file !== root && !file.startsWith(root + path.sep)) {
        res.writeHead(403).end('forbidden');
        return;
      }
      const stat = await fs.stat(file).catch(() => null);
      if (!stat || !stat.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
      const since = req.headers['if-modified-since'];
      const headers = { 'Last-Modified': modified.toUTCString(), 'Cache-Control': 'no-cache' };
      if (since && new Date(since) >= modified) {
        res.writeHead(304, headers).end();
        return;
      }
      headers['Content-Type'] = types[path.extname(file)] || 'application/octet-stream';
      headers['Content-Length'] = stat.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      createReadStream(file).pipe(res);
    } catch (err) {
      res.writeHead(500).end(String(err));
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node scripts/serve.mjs DIR [PORT]');
    process.exit(2);
  }
  serve(dir, Number(port ?? 8080)).then((server) => {
    console.log(`serving ${dir} at http://127.0.0.1:${server.address().port}/`);
  }, (err) => {
    console.error(`cannot serve on 127.0.0.1:${port ?? 8080}: ${err.message}`);
    process.exit(1);
  });
}
