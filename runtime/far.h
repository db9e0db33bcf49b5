// Real-mode memory outside the data segment. FS and GS are scratch: whoever uses one loads it first.
#pragma once

#include <stddef.h>
#include <stdint.h>

// segment:offset, laid out as the processor stores it. Arithmetic wraps inside the segment.
struct FarPtr {
    uint16_t offset = 0;
    uint16_t segment = 0;

    constexpr FarPtr() = default;
    constexpr FarPtr(uint16_t segment_part, uint16_t offset_part)
        : offset(offset_part), segment(segment_part) {}

    static constexpr FarPtr from_packed(uint32_t value) { return FarPtr(value >> 16, value); }
    static constexpr FarPtr from_linear(uint32_t address) { return FarPtr(address >> 4, address & 0xF); }
    constexpr uint32_t packed() const { return uint32_t{segment} << 16 | offset; }
    constexpr uint32_t linear() const { return (uint32_t{segment} << 4) + offset; }

    constexpr explicit operator bool() const { return packed() != 0; }
    constexpr bool operator==(const FarPtr&) const = default;
    constexpr FarPtr operator+(uint32_t bytes) const { return FarPtr(segment, offset + bytes); }
    constexpr FarPtr& operator+=(uint32_t bytes) { return *this = *this + bytes; }
};

inline uint16_t code_segment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

inline uint16_t data_segment() {
    uint16_t segment;
    asm("movw %%ss, %0" : "=r"(segment));
    return segment;
}

inline uint16_t near_offset(const volatile void* object) { return reinterpret_cast<uintptr_t>(object); }

// The far address of a variable, and of a label in the code segment.
inline FarPtr to_far(const volatile void* object) { return {data_segment(), near_offset(object)}; }
inline FarPtr code_to_far(const void* label) { return {code_segment(), near_offset(label)}; }

// One access of that width, which must not straddle offset FFFFh.
uint8_t far_read_byte(FarPtr address);
uint16_t far_read_word(FarPtr address);
uint32_t far_read_dword(FarPtr address);
void far_write_byte(FarPtr address, uint8_t value);
void far_write_word(FarPtr address, uint16_t value);
void far_write_dword(FarPtr address, uint32_t value);
inline FarPtr far_read_pointer(FarPtr address) { return FarPtr::from_packed(far_read_dword(address)); }

// Byte-wise and ascending; offsets wrap inside their segments.
void far_copy(FarPtr destination, FarPtr source, uint16_t bytes);
void far_fill(FarPtr destination, uint8_t value, uint16_t bytes);
bool far_equal(FarPtr first, FarPtr second, uint16_t bytes);

// Copies a terminated text, cut to fit `size` bytes with its terminator. False when it was cut.
bool far_copy_text(FarPtr destination, FarPtr source, size_t size);

// A copy of a whole record.
template <typename T>
T far_read(FarPtr address) {
    T value;
    far_copy(to_far(&value), address, sizeof value);
    return value;
}

// The far heap is DOS's. A block starts at offset 0; null when there is no room. Freeing null does nothing.
FarPtr far_alloc(uint32_t bytes);
void far_free(FarPtr block);

// A block of the far heap for as long as this lives. At an exit DOS frees it.
class FarBuffer {
public:
    FarBuffer() = default;
    explicit FarBuffer(uint32_t bytes) : start_(far_alloc(bytes)) {}
    ~FarBuffer() { far_free(start_); }
    FarBuffer(const FarBuffer&) = delete;

    // Gives an empty buffer a block of zeros. False when there is no room.
    bool allocate(uint16_t bytes) {
        start_ = far_alloc(bytes);
        if (start_) far_fill(start_, 0, bytes);
        return bool(start_);
    }

    explicit operator bool() const { return bool(start_); }
    FarPtr start() const { return start_; }

private:
    FarPtr start_;
};
