/*
 * Runs the program against a simulated BIOS and compares the bios_id.out that it leaves. The tests
 * plant answers behind interrupt 15h or text in the ROM area, then scan and read the file back.
 * The first test plants its sources from the weakest to the strongest and takes none away.
 */
#include "tests/support/fixture.h"

namespace {

class Biosscan : public ProgramTest {
protected:
    Biosscan() : ProgramTest("biosscan", Fitted::nothing) {}

    void serve(uint16_t function, std::function<void(sim::Call&)> service) {
        pc.firmware.serve_interrupt(0x15, [=](sim::Call& call) {
            // A call with another AX is declined here. Carry is cleared ahead of the service, so
            // that a service could still set it.
            if (call.ax != function) return false;
            call.set_carry(false);
            service(call);
            return true;
        });
    }

    void put_in_rom(uint32_t address, const std::string& text) {
        std::ranges::copy(text, &pc.memory.cells()[address]);
    }

    std::string scan() {
        EXPECT_THAT(run(), ExitsWith(0));
        return drive.read("bios_id.out");
    }
};

TEST_F(Biosscan, EachProbeOutranksTheLaterOnes) {
    EXPECT_EQ(scan(), "NONE");
    // F100:0000 is the linear address F1000h, where the text was put.
    serve(0xDB04, [&](sim::Call& call) {
        put_in_rom(0xF1000, ".1.00.07");
        call.es = 0xF100;
        call.di = 0;
    });
    EXPECT_EQ(scan(), ".1.00");
    put_in_rom(0xFED04, "ROMID1234");
    EXPECT_EQ(scan(), "ROMID12");
    put_in_rom(0xF0000, "((cc)) CCOOPPYYRRIIGGHHTT 11998844,,11998899AAwwaarr");
    EXPECT_EQ(scan(), "AWARD");
    serve(0xDA05, [](sim::Call& call) { call.memory.write_text(call.es_si(), "1.2.AB1c-x"); });
    EXPECT_EQ(scan(), "AB1c");
}

TEST_F(Biosscan, WritesThreeLinesForTheNewerService) {
    // Layout 0 gives the fourth dotted field, then the same without its last letter; layout 2
    // gives the first two fields, then the first alone, then the text up to the blank. Layout 1
    // gives three empty lines.
    const struct {
        uint8_t layout;
        std::string answer, file;
    } cases[] = {
        {0, "1.00.05.CD0L beta", "CD0L\r\nCD0\r\n1.00.05.CD0L beta\r\n"},
        {0, "1.00", "\r\n\r\n1.00\r\n"},
        {2, "BRD440.77X.0012.P03 9701", "BRD440.77X\r\nBRD440\r\nBRD440.77X.0012.P03\r\n"},
        {2, "AB", "AB\r\n\r\nAB\r\n"},
        {1, "anything", "\r\n\r\n\r\n"},
    };
    for (const auto& example : cases) {
        serve(0xDA8C, [&](sim::Call& call) {
            call.memory.write_text(call.es_di(), example.answer);
            call.cl = example.layout;
        });
        EXPECT_EQ(scan(), example.file);
    }
}

TEST_F(Biosscan, LeavesNoHalfFileOnAFullDisk) {
    // Two bytes cannot hold even the four letters of NONE.
    pc.dos.files.free_bytes = 2;
    EXPECT_THAT(run(), AllOf(ExitsWith(0), Prints("Cannot write bios_id.out")));
    EXPECT_FALSE(drive.has("bios_id.out"));
}

}  // namespace
