/*
 * Checks how a path is matched to the mounted volume that holds it, and whether that volume counts
 * as removable or as a network one. The fixture writes a small imitation of /proc and /sys into a
 * scratch folder and hands both roots to the object under test, so the answers don't depend on the
 * machine's own disks. The last test uses the default roots and asks about the running test
 * program.
 */
#include "platform/qt/QtSystemFolders.h"

#include <gtest/gtest.h>

#include "foundation/ScratchFolders.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

using test::WriteText;

// A proc and a sys tree as Linux lays them out: a fixed NVMe disk at /, a USB stick at
// /media/u/MY STICK (a blank, escaped in mountinfo), a USB hard disk that calls itself fixed,
// an SD card reader with removable media, and a network share.
class QtSystemFoldersTest : public ::testing::Test {
protected:
  void SetUp() override {
    const fs::path proc = Scratch.Path() / "proc";
    const fs::path sys = Scratch.Path() / "sys";
    WriteText(proc / "self/mountinfo",
              "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
              "30 22 8:17 / /media/u/MY\\040STICK rw,nosuid shared:7 - vfat /dev/sdb1 rw\n"
              "31 22 8:33 / /media/u/Backup rw - ext4 /dev/sdc1 rw\n"
              "32 22 179:1 / /media/u/SD rw - vfat /dev/mmcblk0p1 rw\n"
              "33 22 0:50 / /mnt/share rw - cifs //server/share rw\n"
              "34 22 0:51 / /mnt/share/tmp rw - tmpfs tmpfs rw\n");
    AddDisk(sys, "259:2", "pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1", "nvme0n1p2", "0");
    AddDisk(sys, "8:17", "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb", "sdb1", "1");
    // The removable flag is 0 here, yet the table below expects this volume to be removable: the
    // flag alone can't decide, and the usb2 step in the device path has to count too.
    AddDisk(sys, "8:33", "pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/target7:0:0/7:0:0:0/block/sdc", "sdc1", "0");
    AddDisk(sys, "179:1", "platform/mmc0/mmc_host/mmc0/mmc0:0001/block/mmcblk0", "mmcblk0p1", "1");
    Folders = std::make_unique<TQtSystemFolders>(proc, sys);
  }

  static void AddDisk(const fs::path& sys, const std::string& majorMinor, const std::string& diskPath,
                      const std::string& partition, const std::string& removable) {
    // The flag belongs to the whole disk, while the number in mountinfo names a partition, so the
    // lookup has to get from the partition's folder to its parent.
    const fs::path disk = sys / "devices" / diskPath;
    WriteText(disk / "removable", removable + "\n");
    WriteText(disk / partition / "partition", "1\n");
    fs::create_directories(sys / "dev/block");
    // As in the real sysfs, the entry under dev/block is a link; only its target shows the bus the
    // disk hangs on.
    fs::create_symlink(disk / partition, sys / "dev/block" / majorMinor);
  }

  test::TScratchDir Scratch;
  std::unique_ptr<TQtSystemFolders> Folders;
};

}  // namespace

TEST_F(QtSystemFoldersTest, VolumesFromMountsAndBlockDevices) {
  // The deepest mount point that holds the path wins, compared by whole folder names: "MY STICKER"
  // starts with the text "MY STICK" but belongs to /. The tmpfs inside the share is judged by its
  // own type, so it is no network volume.
  const struct {
    const char* path;
    const char* mountPoint;
    bool removable, network;
  } cases[] = {
      {"/home/u/a.rtf", "/", false, false},
      {"/media/u/MY STICK/Docs/a.rtf", "/media/u/MY STICK", true, false},
      {"/media/u/MY STICKER/a.rtf", "/", false, false},
      {"/media/u/Backup/a.rtf", "/media/u/Backup", true, false},
      {"/media/u/SD", "/media/u/SD", true, false},
      {"/mnt/share/a.rtf", "/mnt/share", false, true},
      {"/mnt/share/tmp/a", "/mnt/share/tmp", false, false},
  };
  for (const auto& c : cases) {
    const TVolumeInfo volume = Folders->VolumeOf(c.path);
    EXPECT_EQ(volume.MountPoint, fs::path(c.mountPoint)) << c.path;
    EXPECT_EQ(volume.Removable, c.removable) << c.path;
    EXPECT_EQ(volume.Network, c.network) << c.path;
  }
}

TEST_F(QtSystemFoldersTest, NoMountInformationGivesNoVolume) {
  TQtSystemFolders bare(Scratch.Path() / "nothing", Scratch.Path() / "nothing");
  EXPECT_TRUE(bare.VolumeOf("/home").MountPoint.empty());
  EXPECT_TRUE(bare.ProgramFile().empty());
}

TEST(QtSystemFoldersRealTest, FoldersOfTheRunningProgram) {
  TQtSystemFolders folders;
  EXPECT_TRUE(folders.ProgramFile().is_absolute());
  EXPECT_TRUE(fs::exists(folders.ProgramFile()));
  EXPECT_EQ(folders.ConfigFolder().filename(), "Tessarin Word Processor");
  EXPECT_FALSE(folders.VolumeOf(folders.ProgramFile()).MountPoint.empty());
}

}  // namespace tessarin
