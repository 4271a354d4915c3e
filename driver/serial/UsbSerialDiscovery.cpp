// SPDX-License-Identifier: MIT
#include "UsbSerialDiscovery.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// Location id: bus in bits 24-31, up to four hub ports in bits 8-23, the chip within the USB device
// in bits 4-7 (0 unless its ports are listed one by one), the channel in bits 0-3.
constexpr unsigned kBusShift = 24;
constexpr unsigned kHubPortsShift = 8;
constexpr unsigned kPortBits = 4;
constexpr unsigned kMaxHubDepth = 4;
constexpr unsigned kFirstPortShift = kHubPortsShift + (kMaxHubDepth - 1) * kPortBits;
constexpr unsigned kChipShift = 4;
constexpr unsigned kMaxChips = 16;
constexpr uint32_t kOddPathBus = 0xff;

constexpr uint32_t kFourPortType = ZU_TYPE_QL4700;
constexpr uint32_t kTwoPortType = ZU_TYPE_QL2600;
constexpr uint32_t kOnePortType = ZU_TYPE_QL1500;

constexpr std::size_t kDescriptionRoom = sizeof(ZU_DEVICE_INFO::description) - 1;
constexpr std::size_t kSerialRoom = sizeof(ZU_DEVICE_INFO::serialNumber) - 1;
// Leaves room for a number and a channel letter behind a long product name.
constexpr std::size_t kProductRoom = kDescriptionRoom - 12;
const std::string kUnnamedProduct = "USB Serial Port";

struct UsbPort {
    unsigned interfaceNumber = 0;
    std::string ttyName;
};

struct UsbDevice {
    fs::path path;
    uint32_t location = 0;
    std::vector<UsbPort> ports;
};

struct Taken {
    std::set<std::string> descriptions;
    std::set<std::string> serials;
};

std::string attribute(const fs::path& directory, const char* name)
{
    std::ifstream file(directory / name);
    std::string line;
    std::getline(file, line);
    line.erase(line.find_last_not_of(" \t\r\n") + 1);
    return line;
}

unsigned hexAttribute(const fs::path& directory, const char* name)
{
    return static_cast<unsigned>(std::strtoul(attribute(directory, name).c_str(), nullptr, 16));
}

uint32_t hashedPath(const std::string& name)
{
    uint32_t hash = 2166136261u;
    for (const unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    return (kOddPathBus << kBusShift) | (((hash ^ (hash >> 16)) & 0xffff) << kHubPortsShift);
}

// "3-1.4.2": bus 3 behind ports 1, 4 and 2. A path the id cannot hold gets a hash of its name.
uint32_t deviceLocation(const std::string& name)
{
    std::istringstream text(name);
    unsigned bus = 0;
    char dash = 0;
    if (!(text >> bus >> dash) || dash != '-' || bus == 0 || bus >= kOddPathBus)
        return hashedPath(name);
    uint32_t location = bus << kBusShift;
    unsigned depth = 0;
    for (std::string port; std::getline(text, port, '.');) {
        const unsigned number = static_cast<unsigned>(std::strtoul(port.c_str(), nullptr, 10));
        if (depth == kMaxHubDepth || number == 0 || number >= (1u << kPortBits))
            return hashedPath(name);
        location |= number << (kFirstPortShift - depth * kPortBits);
        ++depth;
    }
    return depth == 0 ? hashedPath(name) : location;
}

// The USB interface at or above a tty's device, or an empty path when it is not on USB.
fs::path usbInterface(const fs::path& device)
{
    std::error_code error;
    for (fs::path at = device; at != at.parent_path(); at = at.parent_path()) {
        if (fs::exists(at / "bInterfaceNumber", error))
            return fs::exists(at.parent_path() / "idVendor", error) ? at : fs::path();
    }
    return {};
}

uint32_t typeFor(std::size_t channels)
{
    return channels == 4 ? kFourPortType : channels == 2 ? kTwoPortType : kOnePortType;
}

std::vector<std::string> channelNames(const std::string& stem, std::size_t channels, const char* separator)
{
    if (channels == 1)
        return {stem};
    std::vector<std::string> names;
    for (std::size_t channel = 0; channel < channels; ++channel)
        names.push_back(stem + separator + char('A' + channel));
    return names;
}

bool anyTaken(const std::vector<std::string>& names, const std::set<std::string>& taken)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return taken.count(name); });
}

// The product name, numbered from 2 when the plain one is taken, plus the channel letter.
std::vector<std::string> descriptions(std::string product, std::size_t channels, Taken& taken)
{
    if (product.empty())
        product = kUnnamedProduct;
    product.resize(std::min(product.size(), kProductRoom));
    std::vector<std::string> names = channelNames(product, channels, " ");
    for (unsigned number = 2; anyTaken(names, taken.descriptions); ++number)
        names = channelNames(product + ' ' + std::to_string(number), channels, " ");
    taken.descriptions.insert(names.begin(), names.end());
    return names;
}

// The USB serial string plus the channel letter; the location id when the string is missing or taken.
std::vector<std::string> serials(const std::string& usbSerial, uint32_t chipLocation, std::size_t channels,
                                 Taken& taken)
{
    const std::string stem = usbSerial.substr(0, kSerialRoom - (channels == 1 ? 0 : 1));
    std::vector<std::string> names = channelNames(stem, channels, "");
    if (stem.empty() || anyTaken(names, taken.serials)) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%07X", unsigned(chipLocation >> kChipShift));
        names = channelNames(hex, channels, "");
    }
    taken.serials.insert(names.begin(), names.end());
    return names;
}

void copyText(char* field, std::size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

} // namespace

UsbSerialDiscovery::UsbSerialDiscovery(fs::path sysfsRoot, fs::path deviceDirectory)
    : sysfsRoot_(std::move(sysfsRoot)), deviceDirectory_(std::move(deviceDirectory))
{
}

std::vector<SerialPortEntry>
UsbSerialDiscovery::discover(const std::vector<ZU_DEVICE_INFO>& listedBefore) const
{
    std::map<fs::path, UsbDevice> found;
    std::error_code error;
    for (const fs::directory_entry& tty : fs::directory_iterator(sysfsRoot_ / "class" / "tty", error)) {
        // Most ttys are virtual and have no device link: one lstat rules them out before the
        // costly resolution, which the reconnect watch would otherwise pay for dozens of times a look.
        if (!fs::is_symlink(tty.path() / "device", error))
            continue;
        const fs::path device = fs::canonical(tty.path() / "device", error);
        if (error)
            continue;
        const fs::path interface = usbInterface(device);
        if (interface.empty())
            continue;
        UsbDevice& usb = found[interface.parent_path()];
        usb.path = interface.parent_path();
        usb.location = deviceLocation(usb.path.filename().string());
        usb.ports.push_back({hexAttribute(interface, "bInterfaceNumber"), tty.path().filename().string()});
    }

    std::vector<UsbDevice> devices;
    for (auto& [path, device] : found) {
        // ttyUSB10 comes after ttyUSB9 when one interface holds several ports.
        std::sort(device.ports.begin(), device.ports.end(), [](const UsbPort& a, const UsbPort& b) {
            return std::make_tuple(a.interfaceNumber, a.ttyName.size(), a.ttyName) <
                   std::make_tuple(b.interfaceNumber, b.ttyName.size(), b.ttyName);
        });
        devices.push_back(std::move(device));
    }
    std::sort(devices.begin(), devices.end(), [](const UsbDevice& a, const UsbDevice& b) {
        return std::tie(a.location, a.path) < std::tie(b.location, b.path);
    });

    Taken taken;
    for (const ZU_DEVICE_INFO& info : listedBefore) {
        taken.descriptions.insert(
            std::string(info.description, strnlen(info.description, sizeof info.description)));
        taken.serials.insert(
            std::string(info.serialNumber, strnlen(info.serialNumber, sizeof info.serialNumber)));
    }
    std::vector<SerialPortEntry> entries;
    for (const UsbDevice& device : devices) {
        const uint32_t id =
            (hexAttribute(device.path, "idVendor") << 16) | hexAttribute(device.path, "idProduct");
        // Port counts that match no chip type are listed as single-channel chips.
        const std::size_t count = device.ports.size();
        const std::size_t perChip = count == 4 || count == 2 ? count : 1;
        for (std::size_t first = 0; first < count && first / perChip < kMaxChips; first += perChip) {
            const uint32_t chip = device.location | uint32_t(first / perChip) << kChipShift;
            const auto names = descriptions(attribute(device.path, "product"), perChip, taken);
            const auto numbers = serials(attribute(device.path, "serial"), chip, perChip, taken);
            for (std::size_t channel = 0; channel < perChip; ++channel) {
                SerialPortEntry entry;
                entry.info.type = typeFor(perChip);
                entry.info.id = id;
                entry.info.locationId = chip | uint32_t(channel + 1);
                copyText(entry.info.serialNumber, sizeof entry.info.serialNumber, numbers[channel]);
                copyText(entry.info.description, sizeof entry.info.description, names[channel]);
                entry.path = deviceDirectory_ / device.ports[first + channel].ttyName;
                entries.push_back(std::move(entry));
            }
        }
    }
    return entries;
}
