#pragma once
// What the kernel says of this process's pages: whether a block was advised large pages, how
// many it got, and whether the system gives them on advice at all.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace testsupport {

// A line the kernel reports for the mapping that holds address ("VmFlags:",
// "AnonHugePages:"), without its name; empty when none is found.
inline std::string mappingField(const void* address, const char* field)
{
    std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps)
        return {};
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    std::string flags;
    char line[512];
    while (std::fgets(line, sizeof line, smaps)) {
        unsigned long long start = 0, end = 0;
        if (std::sscanf(line, "%llx-%llx ", &start, &end) == 2)
            inside = at >= start && at < end;
        else if (inside && std::strncmp(line, field, std::strlen(field)) == 0) {
            flags = line + std::strlen(field);
            break;
        }
    }
    std::fclose(smaps);
    return flags;
}

// The flags of the mapping that holds address ("hg" marks pages advised to be large).
inline std::string mappingFlags(const void* address)
{
    return mappingField(address, "VmFlags:");
}

inline bool largePagesOnAdvice()
{
    std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!f)
        return false;
    char mode[128] = {};
    const bool read = std::fgets(mode, sizeof mode, f) != nullptr;
    std::fclose(f);
    return read && (std::strstr(mode, "[madvise]") || std::strstr(mode, "[always]"));
}

} // namespace testsupport
