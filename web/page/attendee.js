// The web attendee's page: one WebSocket to the relay that served it, each binary message
// a share packet or piece for the decoder (panecast_web.wasm), the picture on a canvas
// fitted to the window or at 1:1 with scrolling, and, while the presenter lets this
// attendee in, its mouse and keyboard sent back as remote-control commands.
'use strict';

(async function () {
  const params = new URLSearchParams(location.search);
  const token = params.get('token') || '';
  const ownId = params.get('id') || '';
  const view = document.getElementById('view');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const status = document.getElementById('status');
  const control = document.getElementById('control');
  const scaleButton = document.getElementById('scale');

  const m = await createPanecastDecoder();
  const attendee = m._pc_create();
  const idBytes = new TextEncoder().encode(ownId);
  if (idBytes.length) {
    m.HEAPU8.set(idBytes.subarray(0, 512), m._pc_own_id_room(attendee));
    m._pc_set_own_id(attendee, Math.min(idBytes.length, 512));
  }

  // --- the picture ---
  let fit = true;
  let width = 0, height = 0;
  let picture = null;  // ImageData over the decoder's RGBA bytes
  let dirty = null;    // [left, top, right, bottom] not yet on the canvas
  let drawPending = false;
  // Messages taken, and how many of them are on the canvas: kept on the page's body for
  // whoever watches the page (its tests among them).
  let taken = 0;
  function settle() { document.body.dataset.settled = String(taken); }

  function layout() {
    view.classList.toggle('fit', fit);
    scaleButton.textContent = fit ? '1:1' : 'fit';
    if (!width) return;
    if (fit) {
      const scale = Math.min(view.clientWidth / width, view.clientHeight / height);
      const w = Math.max(1, Math.floor(width * scale)), h = Math.max(1, Math.floor(height * scale));
      canvas.style.width = w + 'px';
      canvas.style.height = h + 'px';
      canvas.style.left = Math.floor((view.clientWidth - w) / 2) + 'px';
      canvas.style.top = Math.floor((view.clientHeight - h) / 2) + 'px';
    } else {
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
      canvas.style.left = canvas.style.top = '';
    }
  }

  function draw() {
    drawPending = false;
    if (!dirty || !width) {
      settle();
      return;
    }
    const rgba = m._pc_rgba(attendee);
    // The view goes stale when memory grows or the frame changes size.
    if (!picture || picture.data.buffer !== m.HEAPU8.buffer || picture.data.byteOffset !== rgba ||
        picture.width !== width || picture.height !== height) {
      picture = new ImageData(new Uint8ClampedArray(m.HEAPU8.buffer, rgba, width * height * 4),
                              width, height);
    }
    const [l, t, r, b] = dirty;
    context.putImageData(picture, 0, 0, l, t, r - l, b - t);
    dirty = null;
    settle();
  }

  function take(bytes) {
    ++taken;
    const room = m._pc_packet_room(attendee, bytes.length);
    if (!room) {
      if (!drawPending) settle();
      return;
    }
    m.HEAPU8.set(bytes, room);
    m._pc_apply_packet(attendee, bytes.length);
    if (m._pc_width(attendee) !== width || m._pc_height(attendee) !== height) {
      width = m._pc_width(attendee);
      height = m._pc_height(attendee);
      canvas.width = Math.max(1, width);
      canvas.height = Math.max(1, height);
      view.classList.toggle('framed', width > 0);
      picture = null;
      layout();
    }
    if (m._pc_take_shown(attendee)) {
      const at = m._pc_shown_rect(attendee) >> 2;
      const r = Array.from(m.HEAP32.subarray(at, at + 4));
      dirty = dirty ? [Math.min(dirty[0], r[0]), Math.min(dirty[1], r[1]),
                       Math.max(dirty[2], r[2]), Math.max(dirty[3], r[3])] : r;
      if (!drawPending) {
        drawPending = true;
        requestAnimationFrame(draw);
      }
    }
    if (!drawPending) settle();
    const level = m._pc_control_level(attendee);
    control.textContent = level === 2 ? 'you control the presenter' :
                          level === 1 ? 'you point on the presenter\'s screen' : '';
  }

  scaleButton.addEventListener('click', () => { fit = !fit; layout(); });
  window.addEventListener('resize', layout);

  // --- the link ---
  const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
  const query = `token=${encodeURIComponent(token)}&id=${encodeURIComponent(ownId)}`;
  const socket = new WebSocket(`${scheme}//${location.host}/ws?${query}`);
  socket.binaryType = 'arraybuffer';
  socket.onopen = () => { status.textContent = 'connected'; };
  socket.onclose = () => { status.textContent = 'disconnected'; };
  socket.onerror = () => { status.textContent = 'connection failed'; };
  socket.onmessage = (event) => {
    if (event.data instanceof ArrayBuffer) take(new Uint8Array(event.data));
  };

  function send(length) {
    if (!length || socket.readyState !== WebSocket.OPEN) return false;
    const at = m._pc_command(attendee);
    socket.send(m.HEAPU8.slice(at, at + length));
    return true;
  }

  // --- mouse and keyboard, while let in ---
  function framePoint(event) {
    const box = canvas.getBoundingClientRect();
    return [Math.floor((event.clientX - box.left) * width / box.width),
            Math.floor((event.clientY - box.top) * height / box.height)];
  }
  // Window messages: move, then down / up / double click for the left, right and middle
  // buttons, wheel. A second press in quick succession is the double click, as the
  // system reports it.
  const buttonBase = [0x201, 0x207, 0x204];  // event.button 0 left, 1 middle, 2 right
  function mouse(event, message, wheel) {
    if (!width || !m._pc_control_level(attendee)) return;
    const [x, y] = framePoint(event);
    if (send(m._pc_mouse_command(attendee, message, x, y, wheel || 0))) event.preventDefault();
  }
  canvas.addEventListener('mousemove', (e) => mouse(e, 0x200));
  canvas.addEventListener('mousedown', (e) => {
    canvas.focus();
    const base = buttonBase[e.button];
    if (base) mouse(e, e.detail === 2 ? base + 2 : base);
  });
  canvas.addEventListener('mouseup', (e) => {
    const base = buttonBase[e.button];
    if (base) mouse(e, base + 1);
  });
  canvas.addEventListener('wheel', (e) => {
    if (e.deltaY) mouse(e, 0x20A, e.deltaY < 0 ? 120 : -120);
  }, { passive: false });
  canvas.addEventListener('contextmenu', (e) => {
    if (m._pc_control_level(attendee)) e.preventDefault();
  });
  function key(event, message) {
    // keyCode is the system's virtual-key code for the keys a keyboard has.
    const code = event.keyCode;
    if (code > 0 && code < 255 && send(m._pc_key_command(attendee, message, code)))
      event.preventDefault();
  }
  canvas.addEventListener('keydown', (e) => key(e, 0x100));
  canvas.addEventListener('keyup', (e) => key(e, 0x101));

  layout();
})();
