// Port I/O and the processor's interrupt flag.
#pragma once

#include <stdint.h>

inline uint8_t inb(uint16_t port) {
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port) : "memory");
    return value;
}

inline uint16_t inw(uint16_t port) {
    uint16_t value;
    asm volatile("inw %1, %0" : "=a"(value) : "Nd"(port) : "memory");
    return value;
}

inline uint32_t inl(uint16_t port) {
    uint32_t value;
    asm volatile("inl %1, %0" : "=a"(value) : "Nd"(port) : "memory");
    return value;
}

inline void outb(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %1" ::"a"(value), "Nd"(port) : "memory");
}
inline void outw(uint16_t port, uint16_t value) {
    asm volatile("outw %0, %1" ::"a"(value), "Nd"(port) : "memory");
}
inline void outl(uint16_t port, uint32_t value) {
    asm volatile("outl %0, %1" ::"a"(value), "Nd"(port) : "memory");
}

inline void set_port_bits(uint16_t port, uint8_t bits) { outb(port, inb(port) | bits); }
inline void clear_port_bits(uint16_t port, uint8_t bits) { outb(port, inb(port) & ~bits); }

inline void disable_interrupts() { asm volatile("cli" ::: "memory"); }
inline void enable_interrupts() { asm volatile("sti" ::: "memory"); }

// Enables interrupts and sleeps until the next one: for waits on something that only a handler changes.
inline void wait_for_interrupt() { asm volatile("sti\n hlt" ::: "memory"); }

// Interrupts are off while this lives, and afterwards as they were before.
class InterruptsOff {
public:
    InterruptsOff() { asm volatile("pushfl\n popl %0\n cli" : "=r"(flags_)::"memory"); }
    ~InterruptsOff() { asm volatile("pushl %0\n popfl" ::"r"(flags_) : "memory", "cc"); }
    InterruptsOff(const InterruptsOff&) = delete;

private:
    uint32_t flags_;
};
