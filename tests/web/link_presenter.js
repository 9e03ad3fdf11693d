// A stand-in for a presenting client on the TCP link (frame_codec.h describes the frames):
// it listens, takes the one connection a relay makes to it, sends share packets down and
// hands the test each frame the relay sends up (hello, key-frame requests, commands).
'use strict';
const net = require('net');

const kFrameHead = 5;
const FrameType = { packet: 1, command: 2, keyFrameRequest: 3, hello: 4, relay: 5 };

class LinkPresenter {
  constructor() {
    this.server = net.createServer();
    this.socket = null;
    this.buffer = Buffer.alloc(0);
    this.frames = [];
    this.waiting = null;
    this.closed = false;
    this.connected = new Promise((resolve) => {
      this.server.once('connection', (socket) => {
        this.socket = socket;
        socket.setNoDelay(true);
        socket.on('data', (data) => this.take(data));
        socket.on('close', () => { this.closed = true; this.wake(); });
        socket.on('error', () => {});
        this.server.close();
        resolve();
      });
    });
  }

  // Starts listening on a free loopback port.
  listen() {
    return new Promise((resolve) => this.server.listen(0, '127.0.0.1', () => {
      this.port = this.server.address().port;
      resolve(this);
    }));
  }

  take(data) {
    this.buffer = Buffer.concat([this.buffer, data]);
    while (this.buffer.length >= kFrameHead) {
      const length = this.buffer.readUInt32LE(1);
      if (this.buffer.length < kFrameHead + length) break;
      this.frames.push({ type: this.buffer[0],
                         payload: Buffer.from(this.buffer.subarray(kFrameHead, kFrameHead + length)) });
      this.buffer = this.buffer.subarray(kFrameHead + length);
    }
    this.wake();
  }

  wake() {
    if (!this.waiting) return;
    const waiting = this.waiting;
    this.waiting = null;
    waiting();
  }

  // The next frame from the relay; null once the connection has closed and none is left.
  async next() {
    while (!this.frames.length && !this.closed)
      await new Promise((resolve) => { this.waiting = resolve; });
    return this.frames.length ? this.frames.shift() : null;
  }

  // The next frame of `type`, passing over any others (a relay asks for key frames when it
  // likes); null at the end of the connection.
  async nextOf(type) {
    for (let frame; (frame = await this.next());)
      if (frame.type === type) return frame;
    return null;
  }

  // Frames received and not yet taken.
  pending() { return this.frames.length; }

  sendPacket(packet) {
    const head = Buffer.alloc(kFrameHead);
    head[0] = FrameType.packet;
    head.writeUInt32LE(packet.length, 1);
    this.socket.write(Buffer.concat([head, packet]));
  }

  // Ends the share in good order.
  end() {
    if (this.socket) this.socket.end();
    this.server.close();
  }
}

module.exports = { LinkPresenter, FrameType };
