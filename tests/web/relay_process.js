// panecast_relay started as a process on free loopback ports, as an operator starts it:
// its first lines say where it listens; later lines (attendees joining, falling behind)
// can be waited for.
'use strict';
const { spawn } = require('child_process');

// Resolves once the relay has said where it listens: { port, webPort, lines, waitFor,
// stop }. `options` are its options after --from and the two ports.
function startRelay(program, fromPort, options) {
  const relay = spawn(program, ['--from', `127.0.0.1:${fromPort}`, '--port', '0',
                                '--web-port', '0', ...options],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = [];
  const watchers = [];
  let rest = '';
  const exited = new Promise((resolve) => relay.on('exit', resolve));
  return new Promise((resolve, reject) => {
    const handle = {
      lines,
      exited,
      // The first line matching `pattern`, now or when it comes.
      waitFor(pattern) {
        const seen = lines.find((l) => pattern.test(l));
        if (seen) return Promise.resolve(seen);
        return new Promise((r) => watchers.push({ pattern, resolve: r }));
      },
      // For a run that gives up: ends the relay without waiting.
      kill() { relay.kill(); },
      async stop() {
        if (relay.exitCode === null && relay.signalCode === null) relay.kill('SIGTERM');
        return exited;
      },
    };
    relay.stdout.setEncoding('utf8');
    relay.stdout.on('data', (text) => {
      const parts = (rest + text).split('\n');
      rest = parts.pop();
      for (const line of parts) {
        lines.push(line);
        for (let i = watchers.length - 1; i >= 0; --i) {
          if (!watchers[i].pattern.test(line)) continue;
          watchers[i].resolve(line);
          watchers.splice(i, 1);
        }
        const link = /^relaying .* on .*:(\d+)$/.exec(line);
        if (link) handle.port = Number(link[1]);
        const web = /^web page: http:\/\/[^/]*:(\d+)\//.exec(line);
        if (web) {
          handle.webPort = Number(web[1]);
          resolve(handle);
        }
      }
    });
    exited.then((code) => reject(new Error(`the relay ended (${code}) before it listened`)));
  });
}

module.exports = { startRelay };
