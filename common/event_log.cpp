#include "common/event_log.h"

#include <algorithm>

namespace {

constexpr uint8_t end_of_log = 0xFF;

}  // namespace

std::optional<EventLogRecord> EventLogReader::next() {
    if (position_ >= size_) return {};
    EventLogRecord record = {};
    far_copy(to_far(&record), area_ + position_, std::min<uint32_t>(sizeof record, size_ - position_));
    if (record.type == end_of_log || record.length == 0) return {};
    position_ += record.length;
    return record;
}

bool EventLogReader::at_end_mark() const {
    return position_ < size_ && far_read_byte(area_ + position_) == end_of_log;
}
