// The parts of the test prefix that are the same on every system.
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "temp_wine_prefix.h"

std::string TempWinePrefix::HostPath(const std::string& belowDriveC) const {
    return DriveC() + "/" + belowDriveC;
}

void TempWinePrefix::WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out << content;
}

std::string TempWinePrefix::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}
