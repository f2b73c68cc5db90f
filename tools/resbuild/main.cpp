// tuoluo-resbuild: packs content/ into bundles, the asset list, the version file and Res.zip.
//
//   tuoluo-resbuild --content content --out build/resbuild [--archive
//   build/StreamingAssets/Res.zip] [--release WWW [--platform Android]]
//
// --release also writes what a resource server serves for this content into WWW (see
// Release.h).
//
// The archive password is the setting "archive.password" (settings file, or the environment
// variable TUOLUO_ARCHIVE_PASSWORD); it never appears on the command line, where other users
// of the machine could read it.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Settings.h"
#include "tools/resbuild/Release.h"
#include "tools/resbuild/ResBuild.h"

int main(int argc, char** argv) {
    engine::Application::Init(argv[0]);
    resbuild::Options options;
    std::string settings;
    bool noArchive = false;
    CLI::App app{"Packs content folders into .zyph bundles and the resource archive"};
    app.add_option("--content", options.contentDir, "Content folder (content/<Model>/<Bundle>/)")
        ->required();
    app.add_option("--out", options.outDir, "Output folder for bundles and index files")
        ->required();
    app.add_option("--archive", options.archivePath,
                   "Archive to write (default: <streaming assets>/Res.zip)");
    app.add_flag("--no-archive", noArchive, "Write the bundles only");
    app.add_option(
        "--settings", settings,
        "Settings file with \"archive.password\" (default: <content>/App/settings.json)");
    app.add_option("--app-version", options.appVersion,
                   "Application version for \"ProVersion\" (default: this build's version)");
    std::string release, platform = "Android";
    app.add_option("--release", release,
                   "Also write the resource server's files (version file, asset lists, bundles) "
                   "into this folder, under <platform>/");
    app.add_option("--platform", platform,
                   "Platform folder of the release: IOS, Android (default) or Windows");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (settings.empty()) settings = options.contentDir + "/App/settings.json";
    if (std::filesystem::exists(settings) && !engine::Settings::Load(settings)) return 2;
    options.password = engine::Settings::Get("archive.password", "tekoru5mz");
    if (options.appVersion.empty()) options.appVersion = engine::Application::version();
    if (noArchive)
        options.archivePath.clear();
    else if (options.archivePath.empty())
        options.archivePath = engine::Application::streamingAssetsPath() + "/Res.zip";

    resbuild::Result result;
    std::string error;
    if (!resbuild::Build(options, &result, &error)) {
        std::fprintf(stderr, "tuoluo-resbuild: %s\n", error.c_str());
        return 1;
    }
    if (!release.empty() && !resbuild::WriteRelease(result, release, platform, &error)) {
        std::fprintf(stderr, "tuoluo-resbuild: %s\n", error.c_str());
        return 1;
    }
    std::printf("tuoluo-resbuild: %zu bundles into %s%s%s%s%s\n", result.bundles.size(),
                options.outDir.c_str(), options.archivePath.empty() ? "" : ", archive ",
                options.archivePath.c_str(), release.empty() ? "" : ", release ",
                release.empty() ? "" : (release + "/" + platform).c_str());
    return 0;
}
