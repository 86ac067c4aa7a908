#include "engine/render/frame_stretch.h"

namespace engine {

void stretchFrame(cairo_surface_t* frame, cairo_surface_t* out) {
    const int fw = cairo_image_surface_get_width(frame), fh = cairo_image_surface_get_height(frame);
    const int ow = cairo_image_surface_get_width(out), oh = cairo_image_surface_get_height(out);
    if (fw <= 0 || fh <= 0 || ow <= 0 || oh <= 0) return;
    cairo_t* cr = cairo_create(out);
    cairo_scale(cr, double(ow) / fw, double(oh) / fh);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    // The edge pixels repeat outward: sampled against nothing, the outermost row and column
    // would come out half transparent, a dark seam at the edge of the game's place.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out);
}

}  // namespace engine
