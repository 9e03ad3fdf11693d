// The sessions web_recordings wrote (its header describes the files), read back for the
// tests that play them to a page: each session's messages and the picture the native
// decoder held after its last one.
'use strict';
const fs = require('fs');
const path = require('path');

// The sessions' names, in the order they were recorded.
function sessionNames(recordings) {
  return fs.readFileSync(path.join(recordings, 'sessions.txt'), 'utf8').trim().split('\n')
    .map((line) => line.split(' ')[0]);
}

function messagesOf(recordings, name) {
  return messagesIn(path.join(recordings, `${name}.packets`));
}

// Messages stored one after the other, each a u32 little-endian length and the bytes.
function messagesIn(file) {
  const packets = fs.readFileSync(file);
  const out = [];
  for (let at = 0; at < packets.length;) {
    const length = packets.readUInt32LE(at);
    out.push(packets.subarray(at + 4, at + 4 + length));
    at += 4 + length;
  }
  return out;
}

// The RGBA picture the native decoder held after the session's last message.
function finalPicture(recordings, name) {
  const d = fs.readFileSync(path.join(recordings, `${name}.expected`));
  let at = 0, picture = null;
  while (at < d.length) {
    const width = d.readUInt32LE(at + 1), height = d.readUInt32LE(at + 5);
    let j = at + 26;
    j += 4 + d.readUInt32LE(j);
    j += 4 + d.readUInt32LE(j);
    picture = { width, height, rgba: d.subarray(j, j + width * height * 4) };
    at = j + width * height * 4;
  }
  return picture;
}

// How many pixels of `seen` (RGBA) differ from the picture; every pixel when the sizes
// disagree.
function differingPixels(picture, seen) {
  if (seen.length !== picture.rgba.length) return picture.width * picture.height;
  let differing = 0;
  for (let i = 0; i < seen.length; i += 4)
    if (seen.readUInt32BE(i) !== picture.rgba.readUInt32BE(i)) ++differing;
  return differing;
}

// True for a key frame, or the first piece of one: where an attendee can start.
function isKeyFrameStart(packet) {
  return packet.length >= 11 && (packet[9] & 0x01) !== 0;
}

// A difference frame that carries only a remote-control section.
function controlPacket(state, id) {
  const idBytes = Buffer.from(id);
  const section = Buffer.alloc(8 + idBytes.length);
  section[0] = 0x01;
  section.writeUInt32LE(section.length, 1);
  section[5] = state;
  section.writeUInt16LE(idBytes.length, 6);
  idBytes.copy(section, 8);
  const header = Buffer.alloc(11);
  header[0] = 11;
  header.writeUInt32LE(1000, 1);
  header[9] = 0x02;  // host order
  header[10] = 0x01;
  return Buffer.concat([header, section]);
}

module.exports = { sessionNames, messagesOf, messagesIn, finalPicture, differingPixels,
                   isKeyFrameStart, controlPacket };
