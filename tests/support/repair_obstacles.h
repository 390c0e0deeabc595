// Setups in which a repair can't do its work, on a fresh test prefix: the engine's tests
// and the window's judge the same setups, each in its own terms.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture_calls.h"
#include "scoped_mount.h"
#include "temp_wine_prefix.h"

enum RepairObstacleKind {
    OBSTACLE_NO_PREFIX,         // no Wine prefix at all (not on Windows)
    OBSTACLE_ONLY_DRIVE_C,      // a prefix holding only an empty drive_c (not on Windows)
    OBSTACLE_NO_USER_FOLDER,    // drive_c without the user's own folder (not on Windows)
    OBSTACLE_FOLDER_A_FILE,     // C:\Users\Public\rurez a plain file
    OBSTACLE_FOLDER_A_LINK,     // C:\Users\Public\rurez a link to a folder elsewhere
    OBSTACLE_RPL_A_FILE,        // the decoder folder's Rpl a file
    OBSTACLE_PUBLIC_READ_ONLY,  // C:\Users\Public on a read-only file system
    OBSTACLE_DISK_FILLS_UP,     // C:\Users\Public on a file system of 512 KiB
};

struct RepairObstacle {
    RepairObstacleKind kind;
    const char* what;
    std::function<void(TempWinePrefix&, std::unique_ptr<ScopedTmpfs>&)> setUp;
};

// The setups this build can make, in the order above.
inline std::vector<RepairObstacle> RepairObstacles() {
    const std::string folder = "users/Public/rurez";
    std::vector<RepairObstacle> obstacles;
#ifndef _WIN32  // on Windows drive C: is the system's own: it can't be taken away
    obstacles.push_back({OBSTACLE_NO_PREFIX, "no Wine prefix at all",
                         [](TempWinePrefix& p, auto&) { std::filesystem::remove_all(p.Root()); }});
    obstacles.push_back({OBSTACLE_ONLY_DRIVE_C, "a prefix holding only drive_c",
                         [](TempWinePrefix& p, auto&) {
                             std::filesystem::remove_all(p.DriveC());
                             TempWinePrefix::MakeDirs(p.DriveC());
                         }});
    obstacles.push_back({OBSTACLE_NO_USER_FOLDER, "drive_c without the user's own folder",
                         [](TempWinePrefix& p, auto&) {
                             std::filesystem::remove_all(
                                 p.HostPath("users/" + TempWinePrefix::LoginName()));
                         }});
#endif
    obstacles.push_back({OBSTACLE_FOLDER_A_FILE, "rurez a plain file",
                         [folder](TempWinePrefix& p, auto&) {
                             TempWinePrefix::WriteFile(p.HostPath(folder), "mine");
                         }});
    obstacles.push_back({OBSTACLE_FOLDER_A_LINK, "rurez a link",
                         [folder](TempWinePrefix& p, auto&) {
                             TempWinePrefix::MakeDirs(p.Root() + "/elsewhere");
                             ASSERT_EQ(symlink((p.Root() + "/elsewhere").c_str(),
                                               p.HostPath(folder).c_str()),
                                       0);
                         }});
    obstacles.push_back({OBSTACLE_RPL_A_FILE, "Rpl a file",
                         [folder](TempWinePrefix& p, auto&) {
                             TempWinePrefix::MakeDirs(p.HostPath(folder));
                             TempWinePrefix::WriteFile(p.HostPath(folder) + "/Rpl", "x");
                         }});
    obstacles.push_back({OBSTACLE_PUBLIC_READ_ONLY, "C:\\Users\\Public read-only",
                         [](TempWinePrefix& p, auto& mount) {
                             mount = std::make_unique<ScopedTmpfs>(p.HostPath("users/Public"),
                                                                   "ro");
                         }});
    obstacles.push_back({OBSTACLE_DISK_FILLS_UP, "a disk that fills up",
                         [](TempWinePrefix& p, auto& mount) {
                             mount = std::make_unique<ScopedTmpfs>(p.HostPath("users/Public"),
                                                                   "size=512k");
                         }});
    return obstacles;
}

// Makes the obstacle on prefix; false, said on standard output, when its file system
// can't be mounted here.
inline bool SetUpObstacle(const RepairObstacle& obstacle, TempWinePrefix& prefix,
                          std::unique_ptr<ScopedTmpfs>& mount) {
    obstacle.setUp(prefix, mount);
    if (mount && !mount->Mounted()) {
        std::printf("skipped \"%s\": %s\n", obstacle.what, mount->Reason().c_str());
        return false;
    }
    return true;
}
