// Sound through Web Audio (engine/platform/web/web_audio.cpp): one buffer source per playing id
// (an effect, or the music as id 0), which a pause stops and a resume starts again where it was,
// as a mixer channel pauses.
Module.cakeAudio = (() => {

    const A = { ctx: null, buffers: new Map(), sounds: new Map() };
    A.context = () => {
        if (!A.ctx) { const C = window.AudioContext || window.webkitAudioContext; if (C) A.ctx = new C(); }
        return A.ctx;
    };
    // Browsers start sound only from a touch: the first one wakes the context.
    const wake = () => { const c = A.context(); if (c && c.state === 'suspended') c.resume(); };
    for (const ev of ['pointerdown', 'keydown', 'touchend']) window.addEventListener(ev, wake, {capture: true});
    A.buffer = (path) => {
        if (!A.buffers.has(path)) {
            A.buffers.set(path, new Promise((done) => {
                const c = A.context();
                let bytes;
                try { bytes = FS.readFile(path); } catch (e) { done(null); return; }
                if (!c) { done(null); return; }
                c.decodeAudioData(bytes.slice().buffer).then(done, () => done(null));
            }));
        }
        return A.buffers.get(path);
    };
    A.start = (s) => {
        const c = A.context();
        if (!c || !s.buffer || s.node || s.paused) return;
        const src = c.createBufferSource();
        src.buffer = s.buffer;
        src.loop = s.loop;
        src.playbackRate.value = s.pitch;
        let out = s.gainNode = c.createGain();
        out.gain.value = s.gain * s.volume;
        src.connect(out);
        if (c.createStereoPanner && s.pan) { const p = c.createStereoPanner(); p.pan.value = s.pan; out.connect(p); out = p; }
        out.connect(c.destination);
        s.startedAt = c.currentTime - s.offset / s.pitch;
        src.onended = () => { if (s.node === src && !src.loop) { A.sounds.delete(s.id); } };
        src.start(0, s.offset % s.buffer.duration);
        s.node = src;
    };
    A.halt = (s) => {
        if (!s.node) return;
        const c = A.context();
        s.offset = (c.currentTime - s.startedAt) * s.pitch;
        if (!s.loop && s.offset >= s.buffer.duration) s.offset = s.buffer.duration;
        const n = s.node; s.node = null; n.onended = null; n.stop();
    };
    A.play = (id, path, loop, pitch, pan, gain, volume, paused) => {
        const s = { id, loop: !!loop, pitch: pitch > 0 ? pitch : 1, pan, gain, volume, paused: !!paused, offset: 0,
                    buffer: null, node: null };
        A.sounds.set(id, s);
        A.buffer(path).then((b) => {
            if (A.sounds.get(id) !== s) return;  // stopped meanwhile
            if (!b) { A.sounds.delete(id); return; }
            s.buffer = b;
            A.start(s);
        });
    };
    A.stop = (id) => { const s = A.sounds.get(id); if (s) { A.halt(s); A.sounds.delete(id); } };
    A.pause = (id, paused) => {
        const s = A.sounds.get(id);
        if (!s) return;
        if (paused) { A.halt(s); s.paused = true; } else { s.paused = false; A.start(s); }
    };
    A.volume = (id, v) => { const s = A.sounds.get(id); if (s) { s.volume = v; if (s.gainNode) s.gainNode.gain.value = s.gain * v; } };
    A.playing = (id) => { const s = A.sounds.get(id); return s ? (s.paused ? 0 : 1) : 0; };
    return A;
})();
