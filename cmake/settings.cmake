# The values that depend on the board's maker. Set one with `cmake -B build -DCHIPSET_VENDOR_ID=0x1234`.
# The programs and the simulated board read them from build_settings.h, in lower case: settings::fw_guard_word.

set(settings_text "")

macro(number_setting type name default description)
    set(${name} ${default} CACHE STRING "${description}")
    string(TOLOWER ${name} identifier)
    string(APPEND settings_text "inline constexpr ${type} ${identifier} = ${${name}};\n")
endmacro()

macro(id_setting name default description)
    number_setting(uint16_t ${name} ${default} "${description}")
endmacro()

function(text_setting name default description)
    set(${name} "${default}" CACHE STRING "${description}")
    string(TOLOWER ${name} identifier)
    set(settings_text "${settings_text}inline constexpr char ${identifier}[] = R\"text(${${name}})text\";\n"
        PARENT_SCOPE)
endfunction()

# The IDs and the guard word are placeholders: they match the simulated board and no real one.
id_setting(CHIPSET_VENDOR_ID 0x7E57 "PCI vendor ID of the chipset")
id_setting(ETHERNET_DEVICE_ID 0x0E01 "PCI device ID of the Ethernet controller")
id_setting(K7312_DEVICE_ID 0x0A01 "PCI device ID of the K7312 host bridge")
id_setting(Q73JN_DEVICE_ID 0x0A02 "PCI device ID of the Q73JN host bridge")
id_setting(K7177JA_DEVICE_ID 0x0A11 "PCI device ID of the K7177JA memory controller")
id_setting(K7199JB_DEVICE_ID 0x0A12 "PCI device ID of the K7199JB memory controller")
id_setting(K7177JC_DEVICE_ID 0x0A13 "PCI device ID of the K7177JC memory controller")
id_setting(K7150JD_DEVICE_ID 0x0A14 "PCI device ID of the K7150JD memory controller")
id_setting(KMC_DEVICE_ID 0x0B01 "PCI device ID of the KMC memory controller")
id_setting(KPB_DEVICE_ID 0x0B02 "PCI device ID of the KPB PCI bridge")
id_setting(ZMB_DEVICE_ID 0x0B03 "PCI device ID of the ZMB bridge")
id_setting(PELO_DEVICE_ID 0x0C01 "PCI device ID of the PELO ASIC")

id_setting(TRUX4_POWER_DEVICE_ID 0x0C02 "PCI device ID of the TRUX4 power-management function")
id_setting(X470_DEVICE_ID 0x0D01 "PCI device ID of the x470 I/O processor")

text_setting(FW_GUARD_WORD "QUILT" "Five capitals that put a backplane controller into firmware-transfer mode")
text_setting(DMI_LEVEL2_KEY "R8mK#2wP" "Key text of DMI write access level 2, up to 8 characters")
text_setting(DMI_LEVEL3_KEY "Jd%%<>58" "Key text of DMI write access level 3, up to 8 characters")

# Placeholders too: the adapter that the stand-in video kit drives, and the test fixture's IOC card.
id_setting(VIDEO_VENDOR_ID 0x7E5A "PCI vendor ID of the video adapter")
id_setting(VIDEO_DEVICE_ID 0x0F01 "PCI device ID of the video adapter")
id_setting(IOC_ADC_CLOCK_KHZ 1000 "Clock of the IOC card's converter, in kHz")
id_setting(IOC_ADC_STEP_MICROVOLTS 39062 "One step of the IOC card's converter, in microvolts")
text_setting(IOC_MANUFACTURING_TEXT "FIXT-MFG" "The IOC card's 8-character identification in manufacturing mode")

# Placeholders too: what the board BIOS wants to see before it loads its CMOS defaults or clears the ESCD.
number_setting(uint32_t DEFAULTS_GUARD_EBX 0x6B1D40E7 "Guard word in EBX of the BIOS's force-defaults call")
number_setting(uint32_t DEFAULTS_GUARD_EDX 0x92C5F318 "Guard word in EDX of the BIOS's force-defaults call")
number_setting(uint8_t DEFAULTS_GUARD_BYTE 0x6D "Guard byte at 0040:0012 during the BIOS's force-defaults call")

# Every program's stack, and the unused bytes below it in which the simulated board looks for an overflow.
set(STACK_BYTES 10240)
set(STACK_GUARD_BYTES 512)

configure_file(cmake/build_settings.h.in generated/build_settings.h @ONLY)
