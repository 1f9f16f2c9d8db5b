/*
 * Keeps the one PageView in static memory and describes its layout to JavaScript, so the page can
 * read fields straight from the module's memory. describeView passes the address and size first,
 * then one call for each plain field, and for each array of structs a block followed by the fields
 * of one element. Offsets and element types come from the declarations at compile time, so
 * reordering members needs no edit here, but a new member reaches the page only once it has a line
 * of its own.
 */
#include "page_view.h"

#include <cstddef>
#include <type_traits>

// view_library.js
extern "C" {
void crossing_view_at(const void* address, int size);
void crossing_view_block(const char* block, int offset, int stride, int count);
// With an empty block name the offset counts from the start of the view, otherwise from the start
// of one element of that block.
void crossing_view_field(const char* block, const char* name, int offset, const char* type,
                         int count);
}

namespace page {

namespace {

PageView view;

// Array dimensions are stripped first, so int16_t[8] and int16_t both give "i16"; the length goes
// separately, through countOf. char and int8_t are distinct types, which keeps text apart from
// small numbers.
template <class T> constexpr const char* typeName() {
    using E = std::remove_all_extents_t<T>;
    if constexpr (std::is_same_v<E, double>)
        return "f64";
    else if constexpr (std::is_same_v<E, std::int32_t>)
        return "i32";
    else if constexpr (std::is_same_v<E, std::int16_t>)
        return "i16";
    else if constexpr (std::is_same_v<E, char>)
        return "c8"; // text, up to the first 0
    else {
        // The condition depends on T, so it fails only for a field whose type gets this far, such
        // as bool or float; the build then stops.
        static_assert(std::is_same_v<E, std::int8_t>, "a type the page cannot read");
        return "i8";
    }
}

// Gives the first dimension only: 8 for CarView::corner, 1 for a plain member.
template <class T> constexpr int countOf() {
    return std::is_array_v<T> ? static_cast<int>(std::extent_v<T>) : 1;
}

} // namespace

PageView& pageView() { return view; }

// offsetof needs the member's name, hence a macro.
#define CROSSING_FIELD(block, type, member)                                                        \
    crossing_view_field(block, #member, static_cast<int>(offsetof(type, member)),                  \
                        typeName<decltype(type::member)>(), countOf<decltype(type::member)>())

void describeView() {
    // offsetof is guaranteed only for standard-layout types. The check covers the nested structs
    // too, since one member without standard layout would take it from PageView as well.
    static_assert(std::is_standard_layout_v<PageView>);
    crossing_view_at(&view, static_cast<int>(sizeof view));

    CROSSING_FIELD("", PageView, frame);
    CROSSING_FIELD("", PageView, carCount);
    CROSSING_FIELD("", PageView, programMs);
    CROSSING_FIELD("", PageView, originMs);
    CROSSING_FIELD("", PageView, phase);
    CROSSING_FIELD("", PageView, phaseEndMs);
    CROSSING_FIELD("", PageView, groups);
    CROSSING_FIELD("", PageView, laneCounters);
    CROSSING_FIELD("", PageView, lkm);
    CROSSING_FIELD("", PageView, qWait);
    CROSSING_FIELD("", PageView, onRoad);
    CROSSING_FIELD("", PageView, waiting);
    CROSSING_FIELD("", PageView, standing);
    CROSSING_FIELD("", PageView, tripsDone);
    CROSSING_FIELD("", PageView, queued);
    CROSSING_FIELD("", PageView, backOfQueuePx);
    CROSSING_FIELD("", PageView, historyCount);
    CROSSING_FIELD("", PageView, queueSeconds);
    CROSSING_FIELD("", PageView, measuredFrame);
    CROSSING_FIELD("", PageView, measuredSeconds);

    // typeName rejects structs, so their arrays go out as blocks. The stride includes padding:
    // with doubles aligned to 8, a SignalChange is 8 + 6 bytes padded to 16, and the groups of
    // entry 3 start 3 x 16 + 8 = 56 bytes into the block.
    crossing_view_block("history", static_cast<int>(offsetof(PageView, history)),
                        static_cast<int>(sizeof(SignalChange)), historySize);
    CROSSING_FIELD("history", SignalChange, ms);
    CROSSING_FIELD("history", SignalChange, groups);

    crossing_view_block("queueHistory", static_cast<int>(offsetof(PageView, queueHistory)),
                        static_cast<int>(sizeof(QueueSecond)), queueHistorySize);
    CROSSING_FIELD("queueHistory", QueueSecond, queued);

    // The 5 has to match the length of PageView::delays.
    crossing_view_block("delays", static_cast<int>(offsetof(PageView, delays)),
                        static_cast<int>(sizeof(DelayView)), 5);
    CROSSING_FIELD("delays", DelayView, trips);
    CROSSING_FIELD("delays", DelayView, meanSeconds);
    CROSSING_FIELD("delays", DelayView, los);
    CROSSING_FIELD("delays", DelayView, losReason);

    // All maxCars slots are described, used or not; carCount tells how many are current.
    crossing_view_block("cars", static_cast<int>(offsetof(PageView, cars)),
                        static_cast<int>(sizeof(CarView)), maxCars);
    CROSSING_FIELD("cars", CarView, eta);
    CROSSING_FIELD("cars", CarView, dir1);
    CROSSING_FIELD("cars", CarView, dir2);
    CROSSING_FIELD("cars", CarView, vari);
    CROSSING_FIELD("cars", CarView, origoX);
    CROSSING_FIELD("cars", CarView, origoY);
    CROSSING_FIELD("cars", CarView, angle);
    CROSSING_FIELD("cars", CarView, stage);
    CROSSING_FIELD("cars", CarView, rad);
    CROSSING_FIELD("cars", CarView, moveAgain);
    CROSSING_FIELD("cars", CarView, sCounter);
    CROSSING_FIELD("cars", CarView, signalR);
    CROSSING_FIELD("cars", CarView, signalL);
    CROSSING_FIELD("cars", CarView, corner);
    CROSSING_FIELD("cars", CarView, laneSide);
    CROSSING_FIELD("cars", CarView, laneIndex);
    CROSSING_FIELD("cars", CarView, holdsPlace);
    CROSSING_FIELD("cars", CarView, probeRead);
    CROSSING_FIELD("cars", CarView, probeX);
    CROSSING_FIELD("cars", CarView, probeY);
    CROSSING_FIELD("cars", CarView, probeColour);
    CROSSING_FIELD("cars", CarView, holder);
    CROSSING_FIELD("cars", CarView, holderCar);
    CROSSING_FIELD("cars", CarView, turn);
    CROSSING_FIELD("cars", CarView, group);
    CROSSING_FIELD("cars", CarView, atStopLine);
    CROSSING_FIELD("cars", CarView, motion);
}

#undef CROSSING_FIELD

} // namespace page
