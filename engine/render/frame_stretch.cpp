/*
 * Scales a cairo picture to fill a pixel rectangle through the context's matrix, inside a save and
 * restore so the caller's state survives.
 */
#include "engine/render/frame_stretch.h"

namespace engine {

void paintStretched(cairo_t* cr, cairo_surface_t* picture, const PixelBox& place) {
    const int pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
    // A zero picture size would divide by zero in the scale below.
    if (pw <= 0 || ph <= 0 || place.empty()) return;
    cairo_save(cr);
    cairo_rectangle(cr, place.x0, place.y0, place.x1 - place.x0, place.y1 - place.y0);
    cairo_clip(cr);
    cairo_translate(cr, place.x0, place.y0);
    // A picture 200 pixels wide on a place 300 wide gets 1.5. The source is set after this, so the
    // scale applies to it too.
    cairo_scale(cr, double(place.x1 - place.x0) / pw, double(place.y1 - place.y0) / ph);
    cairo_set_source_surface(cr, picture, 0, 0);
    // Sampled against nothing beyond the edge, the outermost row and column would come out
    // half transparent: a dark seam.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
}

void stretchFrame(cairo_surface_t* frame, cairo_surface_t* out) {
    cairo_t* cr = cairo_create(out);
    paintStretched(cr, frame, {0, 0, cairo_image_surface_get_width(out), cairo_image_surface_get_height(out)});
    cairo_destroy(cr);
    cairo_surface_flush(out);
}

}  // namespace engine
