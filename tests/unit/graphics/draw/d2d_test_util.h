// Test helpers for the drawing library: a target bound to an image
// surface, and pixel reads.
#pragma once
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>

#include "kernel/graphics/draw/d2d_lib.h"

// Gives each test a fresh ARGB32 image with a render target bound to it and drawing already begun.
// Reading a pixel ends the drawing, samples the image memory and begins again, so a test can
// alternate drawing and checks.
struct d2d_pixel {
    int a, r, g, b;
};

// The pixel at (x, y) of an ARGB32 surface, un-premultiplied.
inline d2d_pixel d2d_read(cairo_surface_t *s, int x, int y)
{
    cairo_surface_flush(s);
    const unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const uint32_t v = *reinterpret_cast<const uint32_t *>(data + y * stride + 4 * x);
    const int a = static_cast<int>(v >> 24);
    // Rounds to nearest: a stored 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. Alpha 0 would
    // divide by zero, so it yields 0.
    auto un = [a](uint32_t c) { return a == 0 ? 0 : static_cast<int>((c * 255 + a / 2) / a); };
    return {a, un((v >> 16) & 0xFF), un((v >> 8) & 0xFF), un(v & 0xFF)};
}

class D2dCanvas : public ::testing::Test {
protected:
    void SetUp() override { make(120, 100); }
    void make(int w, int h)
    {
        // SetUp has already built a 120 x 100 canvas, so a test asking for another size must first
        // release that one.
        TearDown();
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        ASSERT_EQ(d2d_createfactory(&factory), 0);
        ASSERT_EQ(d2d_create_writefactory(&wf), 0);
        ASSERT_EQ(d2d_create_rendertarget(factory, &target), 0);
        const d2d_rect_i r{0, 0, w, h};
        ASSERT_EQ(d2d_bind_dc(target, surface, &r), 0);
        d2d_begindraw(target);
        ASSERT_EQ(d2d_create_brush(target, 0, 0, 0, 1.0f, &black), 0);
    }
    void TearDown() override
    {
        if (target) d2d_enddraw(target);
        // Brush and target go before the factory that made them; nulling each lets TearDown run
        // again.
        for (void **p : {&black, &target, &wf, &factory}) {
            d2d_safe_release(*p);
            *p = nullptr;
        }
        if (surface) cairo_surface_destroy(surface);
        surface = nullptr;
    }
    d2d_pixel at(int x, int y)
    {
        d2d_enddraw(target);
        const d2d_pixel p = d2d_read(surface, x, y);
        d2d_begindraw(target);
        return p;
    }
    int alpha(int x, int y) { return at(x, y).a; }
    cairo_surface_t *surface = nullptr;
    void *factory = nullptr, *wf = nullptr, *target = nullptr, *black = nullptr;
};
