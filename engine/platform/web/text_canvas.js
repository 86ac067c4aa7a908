// Labels' letters drawn by the browser's 2D canvas (engine/platform/web/text_canvas.cpp).
Module.cakeText = (() => {
    const canvas = new OffscreenCanvas(1, 1);
    // Read back after every label: a canvas kept in memory, not on the graphics card, reads fast.
    const ctx = canvas.getContext('2d', {willReadFrequently: true});
    const font = (families, bold, size) => (bold ? 'bold ' : '') + size + 'px ' +
        families.split(',').map(f => f.trim()).filter(f => f)
            .map(f => /^(serif|sans-serif|monospace)$/.test(f) ? f : '"' + f + '"').join(', ');
    // The lines of `text`, wrapped at `wrap` points (0: only at its line breaks), word by word
    // and within a word too long for a line, as the desktop wraps.
    const lines = (text, wrap) => {
        const out = [];
        for (const para of text.split('\n')) {
            if (!(wrap > 0)) { out.push(para); continue; }
            let line = '';
            for (const word of para.split(/(?<=\s)/)) {
                const tried = line + word;
                if (line === '' || ctx.measureText(tried.trimEnd()).width <= wrap) { line = tried; }
                else { out.push(line.trimEnd()); line = word; }
                while (ctx.measureText(line.trimEnd()).width > wrap && line.length > 1) {
                    let k = line.length - 1;
                    while (k > 1 && ctx.measureText(line.slice(0, k)).width > wrap) --k;
                    out.push(line.slice(0, k));
                    line = line.slice(k);
                }
            }
            out.push(line.trimEnd());
        }
        return out;
    };
    // A line runs right to left when its first letter of a strong direction is Arabic or Hebrew,
    // as the desktop lays out a line (its trailing dots then go on the left).
    const strong = /[A-Za-z\u00C0-\u02AF\u0370-\u058F\u0900-\u1FFF]|[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFC]/;
    const direction = (line) => {
        const m = strong.exec(line);
        return m && /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFC]/.test(m[0]) ? 'rtl' : 'ltr';
    };
    const layout = (text, families, bold, size, wrap) => {
        ctx.font = font(families, bold, size);
        const m = ctx.measureText('Hg');
        const ascent = m.fontBoundingBoxAscent ?? size * 0.95, descent = m.fontBoundingBoxDescent ?? size * 0.25;
        const ls = lines(text, wrap);
        const widths = ls.map((l) => { ctx.direction = direction(l); return ctx.measureText(l).width; });
        return { lines: ls, widths, ascent, lineHeight: ascent + descent, width: Math.max(0, ...widths),
                 font: ctx.font };
    };

    const measure = (text, families, bold, size, wrap, out) => {
        const l = layout(UTF8ToString(text), UTF8ToString(families), bold, size, wrap);
        HEAPF32[out >> 2] = wrap > 0 ? wrap : l.width;
        HEAPF32[(out >> 2) + 1] = l.lineHeight * l.lines.length;
    };
    // Draws into the w x h RGBA picture at `rgba` (straight alpha), the box's top-left at (x, y)
    // pixels, `scale` pixels a point: the outline under the letters, each line aligned in the box.
    const draw = (text, families, bold, size, wrap, align, x, y, scale, w, h, colours, outline, rgba) => {
        const l = layout(UTF8ToString(text), UTF8ToString(families), bold, size, wrap);
        if (canvas.width < w || canvas.height < h) {
            canvas.width = Math.max(w, canvas.width);
            canvas.height = Math.max(h, canvas.height);
        }
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.clearRect(0, 0, w, h);
        ctx.setTransform(scale, 0, 0, scale, x, y);
        ctx.font = l.font;
        ctx.textBaseline = 'alphabetic';
        ctx.textAlign = 'left';
        const colour = (k) => 'rgba(' + HEAPU8[colours + k] + ',' + HEAPU8[colours + k + 1] + ',' +
                              HEAPU8[colours + k + 2] + ',' + HEAPU8[colours + k + 3] / 255 + ')';
        const boxW = wrap > 0 ? wrap : l.width;
        for (let pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
            l.lines.forEach((line, i) => {
                const lx = align == 1 ? (boxW - l.widths[i]) / 2 : align == 2 ? boxW - l.widths[i] : 0;
                const ly = i * l.lineHeight + l.ascent;
                ctx.direction = direction(line);
                if (pass == 0) {
                    ctx.strokeStyle = colour(4);
                    ctx.lineWidth = 2 * outline;
                    ctx.lineJoin = 'round';
                    ctx.strokeText(line, lx, ly);
                } else {
                    ctx.fillStyle = colour(0);
                    ctx.fillText(line, lx, ly);
                }
            });
        }
        HEAPU8.set(ctx.getImageData(0, 0, w, h).data, rgba);
    };
    return { measure, draw };
})();
