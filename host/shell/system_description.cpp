/*
 * Turns the version record read through OsVersionPort into one line of text, a 64-bit answer and
 * the process-wide flags. DescribeOperatingSystem picks the POSIX or the Windows path by the
 * record's family; the Windows path then splits by major and minor version, taking the edition
 * from product_info for version 6 and from the suite bits for older systems. The pieces go through
 * one DescriptionBuilder, so the order of the appends is the order of the text, and whatever
 * passes the limit is dropped. The caller's string is replaced only once the whole line is built.
 */
#include "host/shell/system_description.h"

#include <string_view>

namespace quivan {

namespace {

// Appends with truncation at the description's capacity.
class DescriptionBuilder {
public:
    // A piece that does not fit fills the text up to the limit, and later pieces then add nothing:
    // with 250 characters held, a piece of 9 gives its first 5. The length never passes
    // kOsDescriptionMaxLength, so the subtraction cannot wrap.
    void Append(std::u16string_view piece) {
        size_t room = kOsDescriptionMaxLength - text_.size();
        text_.append(piece.substr(0, room));
    }
    void AppendNumber(uint32_t value) {
        std::string digits = std::to_string(value);
        // Decimal digits are ASCII, so each char widens to one UTF-16 unit.
        Append(std::u16string(digits.begin(), digits.end()));
    }
    std::u16string& Text() { return text_; }

private:
    std::u16string text_;
};

// A value without a case gives an empty text, which is no error: the line simply names no edition.
// The views point at string literals and stay valid after the return.
std::u16string_view EditionText(uint32_t product_info) {
    switch (product_info) {
        case 1:
            return u"Ultimate Edition";
        case 2:
            return u"Home Basic Edition";
        case 3:
            return u"Home Premium Edition";
        case 4:
            return u"Enterprise Edition";
        case 6:
            return u"Business Edition";
        case 7:
            return u"Standard Edition";
        case 8:
            return u"Datacenter Edition";
        case 9:
            return u"Small Business Edition";
        case 10:
            return u"Enterprise Edition";
        case 11:
            return u"Starter Edition";
        case 12:
            return u"Datacenter Edition (core installation)";
        case 13:
            return u"Standard Edition (core installation)";
        case 14:
            return u"Enterprise Edition (core installation)";
        case 15:
            return u"Enterprise Edition for Itanium-based Systems";
        case 17:
            return u"Web Server Edition";
        case 18:
            return u"Cluster Server Edition";
        case 25:
            return u"Small Business Server Premium Edition";
        case 48:
            return u"Professional";
        default:
            return {};
    }
}

// Only ever turns touch_injection on; it relies on DescribeOperatingSystem having cleared the
// flag. The product names end in a space, which stays when EditionText has nothing to add, so
// "Windows 7 " and " Service Pack 1" meet with two spaces.
void DescribeVistaFamily(const WindowsVersionFacts& v, DescriptionBuilder& out, OsFlags& flags) {
    bool workstation = v.product_type == kVerNtWorkstation;
    if (v.minor == 0)
        out.Append(workstation ? u"Windows Vista " : u"Windows Server 2008 ");
    if (v.minor == 1)
        out.Append(workstation ? u"Windows 7 " : u"Windows Server 2008 R2 ");
    if (v.minor == 2) {
        flags.touch_injection = true;
        out.Append(workstation ? u"Windows 8 " : u"Windows Server 2012 R2 ");
    }
    out.Append(EditionText(v.product_info));
}

void DescribeServer2003Family(const WindowsVersionFacts& v, DescriptionBuilder& out,
                              bool& is_64_bit) {
    bool workstation = v.product_type == kVerNtWorkstation;
    bool datacenter = v.suite_mask & kVerSuiteDatacenter;
    bool enterprise = v.suite_mask & kVerSuiteEnterprise;
    uint16_t cpu = v.processor_architecture;
    if (v.server_r2) {
        out.Append(u"Windows Server 2003 R2, ");
    } else if (v.suite_mask & kVerSuiteStorageServer) {
        out.Append(u"Windows Storage Server 2003");
    } else if (v.suite_mask & kVerSuiteWhServer) {
        out.Append(u"Windows Home Server");
    } else if (workstation && cpu == kProcessorArchitectureAmd64) {
        is_64_bit = true;
        out.Append(u"Windows XP Professional x64 Edition");
    } else {
        out.Append(u"Windows Server 2003, ");
    }
    // The x64 workstation name is already complete; the editions below are for servers.
    if (workstation)
        return;
    if (cpu == kProcessorArchitectureIa64) {
        // Datacenter is tested before enterprise, here and below, so a record with both bits reads
        // as Datacenter.
        if (datacenter) {
            out.Append(u"Datacenter Edition for Itanium-based Systems");
        } else if (enterprise) {
            out.Append(u"Enterprise Edition for Itanium-based Systems");
        }
    } else if (cpu == kProcessorArchitectureAmd64) {
        // This family gets no ", 64-bit" at the end of the line; "x64" in the edition name tells
        // it instead.
        is_64_bit = true;
        out.Append(datacenter   ? u"Datacenter x64 Edition"
                   : enterprise ? u"Enterprise x64 Edition"
                                : u"Standard x64 Edition");
    } else if (v.suite_mask & kVerSuiteComputeServer) {
        // Tested ahead of the enterprise bit, so a record with both bits reads as Compute Cluster.
        out.Append(u"Compute Cluster Edition");
    } else if (datacenter) {
        out.Append(u"Datacenter Edition");
    } else if (enterprise) {
        out.Append(u"Enterprise Edition");
    } else if (v.suite_mask & kVerSuiteBlade) {
        out.Append(u"Web Edition");
    } else {
        out.Append(u"Standard Edition");
    }
}

// Appends product and edition, then service pack, build number and, from version 6 on, the
// bitness. A refusal comes before the first append and before pre_vista is written, so that flag
// keeps its earlier value.
bool DescribeWindows(const WindowsVersionFacts& v, DescriptionBuilder& out, bool& is_64_bit,
                     OsFlags& flags) {
    if (v.platform_id != kVerPlatformWin32Nt || v.major <= 4)
        return false;
    bool workstation = v.product_type == kVerNtWorkstation;
    if (v.major == 6) {
        DescribeVistaFamily(v, out, flags);
    } else if (v.major == 5 && v.minor == 2) {
        DescribeServer2003Family(v, out, is_64_bit);
    } else if (v.major == 5 && v.minor == 1) {
        out.Append(u"Windows XP ");
        out.Append(v.suite_mask & kVerSuitePersonal ? u"Home Edition" : u"Professional");
    } else if (v.major == 5 && v.minor == 0) {
        out.Append(u"Windows 2000 ");
        out.Append(workstation                            ? u"Professional"
                   : (v.suite_mask & kVerSuiteDatacenter) ? u"Datacenter Server"
                   : (v.suite_mask & kVerSuiteEnterprise) ? u"Advanced Server"
                                                          : u"Server");
    }
    if (!v.service_pack.empty()) {
        // The edition texts end without a space, so the service pack brings its own.
        out.Append(u" ");
        out.Append(v.service_pack);
    }
    out.Append(u" (build ");
    out.AppendNumber(v.build);
    out.Append(u")");
    // Versions below 6 end at the build number; is_64_bit was already set by
    // DescribeServer2003Family where it applies.
    if (v.major < 6) {
        flags.pre_vista = true;
        return true;
    }
    flags.pre_vista = false;
    // Other processors, ARM for one, get no suffix and leave is_64_bit false. The flag is set even
    // if the suffix no longer fits the text.
    if (v.processor_architecture == kProcessorArchitectureAmd64) {
        is_64_bit = true;
        out.Append(u", 64-bit");
    } else if (v.processor_architecture == kProcessorArchitectureIntel) {
        out.Append(u", 32-bit");
    }
    return true;
}

// "<distribution and release>, 64-bit": short enough for the window's field (the kernel
// release is the log's). Such a system cannot inject touch input and is not older than Vista.
void DescribePosix(const PosixVersionFacts& v, DescriptionBuilder& out, bool& is_64_bit,
                   OsFlags& flags) {
    out.Append(v.distribution);
    out.Append(v.is_64_bit ? u", 64-bit" : u", 32-bit");
    is_64_bit = v.is_64_bit;
    flags.pre_vista = false;
}

}  // namespace

bool DescribeOperatingSystem(OsVersionPort& os_version, std::u16string& description,
                             bool& is_64_bit, OsFlags& flags) {
    // Cleared before the read, so both are false on each failing return as well.
    is_64_bit = false;
    flags.touch_injection = false;
    OsVersionRecord record;
    if (!os_version.ReadOsVersion(record))
        return false;
    DescriptionBuilder out;
    if (record.family == OsFamily::kPosix) {
        DescribePosix(record.posix, out, is_64_bit, flags);
    } else if (!DescribeWindows(record.windows, out, is_64_bit, flags)) {
        return false;
    }
    // The builder is not used after this move.
    description = std::move(out.Text());
    return true;
}

}  // namespace quivan
