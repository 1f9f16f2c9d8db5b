/*
 * Keeps two private screens beside the real one: a picture of the scenery and a map of which car
 * covers which pixel. Each observe() brings the scenery's lamps up to date, wipes the previous
 * cars from the map, marks the current ones, and compares shown with wanted pixels where the map
 * holds 0. A second pass over the whole screen describes a failure. The map then stays as it is,
 * so ownerAt() answers for that sample until the next call.
 */
#include "screen_check.h"

#include "sample_model.h"

#include "platform/raster.h"

#include <cstdio>
#include <cstring>

namespace soak {

namespace {

using platform::Screen;
using platform::screenWidth;

void fillBody(Screen& screen, const model::Body& body, std::uint8_t value) {
    std::array<platform::raster::Point, 4> points{};
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {body.corner[2 * i], body.corner[2 * i + 1]};
    platform::raster::fillPolygon(screen, points, value);
}

void fillDots(Screen& screen, const model::Dots& dots, std::uint8_t value) {
    for (int i = 0; i < dots.count; ++i) {
        const model::Point c = dots.centre[i];
        platform::raster::fillEllipse(screen, {c.x, c.y}, 1, 1, value, value);
    }
}

} // namespace

// The owner map is still all 0 here, so describeMismatch() counts differences anywhere on the
// start screen. The lamps of these groups are painted at once, so observe() need not repaint until
// the groups change.
ScreenCheck::ScreenCheck(const Screen& start, const analysis::SignalGroups& groups)
    : reference_(std::make_unique<Screen>(start)), owners_(std::make_unique<Screen>()),
      lampsShown_(groups) {
    model::paintLamps(*reference_, modelGroups(groups));
    if (reference_->pixels != start.pixels) startProblem_ = describeMismatch(start);
}

// Redraws the remembered shapes with 0 instead of wiping the whole map. This works because marked_
// and markedDots_ hold exactly what markOwners() filled. It has to run first, since markOwners()
// appends from markedCount_.
void ScreenCheck::clearOwners() {
    for (int i = 0; i < markedCount_; ++i) {
        fillBody(*owners_, marked_[static_cast<std::size_t>(i)], 0);
        fillDots(*owners_, markedDots_[static_cast<std::size_t>(i)], 0);
    }
    markedCount_ = 0;
}

void ScreenCheck::markOwners(const analysis::FrameSample& sample) {
    for (int i = 0; i < sample.carCount; ++i) {
        const analysis::CarSample& car = sample.cars[static_cast<std::size_t>(i)];
        const auto slot = static_cast<std::size_t>(markedCount_);
        // A waiting car was last drawn at its spawn point, off the screen.
        if (car.eta != 0) {
            marked_[slot] = {};
            markedDots_[slot] = {};
        } else {
            marked_[slot] = model::bodyOf(modelCar(car));
            markedDots_[slot] = model::dotsOf(modelCar(car));
            // Ids start at 1 because 0 means nobody: car 0 is stored as 1, and ownerAt() takes the
            // 1 off again. Where two cars overlap, the later one in the sample owns the pixel.
            const auto id = static_cast<std::uint8_t>(i + 1);
            fillBody(*owners_, marked_[slot], id);
            fillDots(*owners_, markedDots_[slot], id);
        }
        ++markedCount_;
    }
}

std::optional<std::string> ScreenCheck::observe(const analysis::FrameSample& sample,
                                                const Screen& screen) {
    if (!(sample.signals == lampsShown_)) {
        model::paintLamps(*reference_, modelGroups(sample.signals));
        lampsShown_ = sample.signals;
    }
    clearOwners();
    markOwners(sample);
    // Most of the screen is scenery as it should be: compare blocks, and bytes only where a
    // block differs. Plain pointers: this runs every frame, in unoptimised builds too.
    const std::uint8_t* const shown = screen.pixels.data();
    const std::uint8_t* const wanted = reference_->pixels.data();
    const std::uint8_t* const owners = owners_->pixels.data();
    constexpr std::size_t size = platform::Screen{}.pixels.size(), block = 64;
    static_assert(size % block == 0);
    for (std::size_t i = 0; i < size; i += block) {
        // An equal block cannot hold a fault, so the owner map is read just for blocks that
        // differ, such as those under a car.
        if (std::memcmp(shown + i, wanted + i, block) == 0) continue;
        for (std::size_t j = i; j < i + block; ++j)
            if (owners[j] == 0 && shown[j] != wanted[j]) return describeMismatch(screen);
    }
    return std::nullopt;
}

std::string ScreenCheck::describeMismatch(const Screen& screen) const {
    long stray = 0, lost = 0, recoloured = 0;
    std::string first;
    for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
        const std::uint8_t got = screen.pixels[i], want = reference_->pixels[i];
        if (owners_->pixels[i] != 0 || got == want) continue;
        // Black scenery decides first: 3 over 0 is stray, 0 over 15 is lost, 12 over 15 is a wrong
        // colour.
        const char* what = want == 0 ? "stray" : got == 0 ? "lost" : "wrong colour";
        (want == 0 ? stray : got == 0 ? lost : recoloured) += 1;
        if (first.empty()) {
            char text[120];
            std::snprintf(text, sizeof text, "first (%d, %d) %s: shows %d, scenery %d",
                          static_cast<int>(i % screenWidth), static_cast<int>(i / screenWidth),
                          what, got, want);
            first = text;
        }
    }
    char text[200];
    std::snprintf(text, sizeof text,
                  "pixels no car covers differ from the scenery: %ld stray, %ld lost, %ld wrong "
                  "colour; %s",
                  stray, lost, recoloured, first.c_str());
    return text;
}

// Reads the owner map and the reference, not the screen shown, so a stray pixel on black ground
// belongs to nobody. A car hides the scenery under it and is therefore asked first.
Owner ScreenCheck::ownerAt(model::Point p) const {
    if (!Screen::contains(p.x, p.y)) return {};
    const std::uint8_t id = owners_->at(p.x, p.y);
    if (id != 0) return {Owner::Kind::car, id - 1};
    if (reference_->at(p.x, p.y) != 0) return {Owner::Kind::scenery, -1};
    return {};
}

} // namespace soak
