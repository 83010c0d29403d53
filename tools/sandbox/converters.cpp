// The two converter pages that save a video as a file: "/converter/mp3" and
// "/converter/mp4". The MP4 page takes the video address in "mediaurl" of the form
// "converter"; Enter lists the formats in "selecturl" (options with ids 0, 1, ...), and
// "Start!" with a format marked checked leads to a page with the "downloadbutton" link.
// The MP3 page takes it in "youtube-url", and "submit" shows a "ts_create" link. Both
// links download a small file.
//
// POST /_control/converter?error=1 makes both pages show their error element instead;
// &formats=never makes the MP4 page never list its formats; no parameters reset both.
#include <atomic>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include "endpoints.h"
#include "sandbox.h"
#include "text.h"

namespace sandbox {
namespace {

struct Switches {
    std::atomic<bool> error{false};
    std::atomic<bool> noFormats{false};
};

std::string UrlEncodeComponent(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char esc[4];
            std::snprintf(esc, sizeof esc, "%%%02X", c);
            out += esc;
        }
    }
    return out;
}

std::string Head(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           title + "</title>\n</head>\n<body>\n";
}

std::string Mp4Page(const Switches& s) {
    return Head("MP4 converter") +
           "<form name=\"converter\" onsubmit=\"convert(); return false;\">\n"
           "<input id=\"mediaurl\" name=\"mediaurl\" size=\"60\">\n</form>\n"
           "<div id=\"error\" style=\"display:none\">Server is busy</div>\n"
           "<select id=\"selecturl\"></select>\n"
           "<input type=\"button\" value=\"Start!\" onclick=\"start()\">\n"
           "<p id=\"asked\"></p>\n<script>\n"
           "var error = " +
           (s.error ? "true" : "false") + ", never = " + (s.noFormats ? "true" : "false") +
           ";\n"
           "function convert() {\n"
           "  var url = document.getElementById('mediaurl').value;\n"
           "  document.getElementById('asked').textContent = url;\n"
           "  if (!url) return;\n"
           "  setTimeout(function() {\n"
           "    if (error) { document.getElementById('error').style.display = 'block'; return; }\n"
           "    if (never) return;\n"
           "    var sel = document.getElementById('selecturl');\n"
           "    sel.innerHTML = '<option id=\"0\">720p MP4</option><option id=\"1\">360p "
           "MP4</option>';\n"
           "  }, 200);\n"
           "}\n"
           "function start() {\n"
           "  var url = document.getElementById('mediaurl').value;\n"
           "  for (var i = 0; i < 2; ++i) {\n"
           "    var o = document.getElementById(String(i));\n"
           "    if (o && o.checked === true) {\n"
           "      location.href = '/converter/mp4/ready?f=' + i + '&v=' + "
           "encodeURIComponent(url);\n"
           "      return;\n"
           "    }\n"
           "  }\n"
           "}\n"
           "</script>\n</body>\n</html>\n";
}

// The link carries the video address the page was given, so tests see it recorded.
std::string Mp4Ready(const std::string& format, const std::string& video) {
    const std::string f = format == "1" ? "1" : "0";
    return Head("MP4 ready") +
           "<p>ready</p>\n<a id=\"downloadbutton\" href=\"/converter/file/video" + f +
           ".mp4?v=" + HtmlEscape(UrlEncodeComponent(video)) +
           "\">Download</a>\n</body>\n</html>\n";
}

std::string Mp3Page(const Switches& s) {
    return Head("MP3 converter") +
           "<input id=\"youtube-url\" size=\"60\">\n"
           "<input type=\"button\" id=\"submit\" value=\"Convert\" onclick=\"convert()\">\n"
           "<div id=\"error_text\" style=\"display:none\">Server is busy</div>\n"
           "<div id=\"result\"></div>\n<p id=\"asked\"></p>\n<script>\n"
           "var error = " +
           (s.error ? "true" : "false") +
           ";\n"
           "function convert() {\n"
           "  var url = document.getElementById('youtube-url').value;\n"
           "  document.getElementById('asked').textContent = url;\n"
           "  setTimeout(function() {\n"
           "    if (error) { document.getElementById('error_text').style.display = 'block'; "
           "return; }\n"
           "    document.getElementById('result').innerHTML =\n"
           "      '<a href=\"/converter/file/ts_create/sound.mp3?v=' + encodeURIComponent(url) + "
           "'\">Download</a>';\n"
           "  }, 200);\n"
           "}\n"
           "</script>\n</body>\n</html>\n";
}

}  // namespace

void RegisterConverters(Sandbox& sandbox) {
    auto switches = std::make_shared<Switches>();
    sandbox.OnReset([switches] {
        switches->error = false;
        switches->noFormats = false;
    });
    sandbox.Handle("/_control/converter", [switches](Call& call) {
        switches->error = Param(call.req, "error") == "1";
        switches->noFormats = Param(call.req, "formats") == "never";
        SendUtf8(call.res, "ok\n", "text/plain");
    });
    sandbox.Handle("/converter/mp4",
                   [switches](Call& call) { SendUtf8(call.res, Mp4Page(*switches)); });
    sandbox.Handle("/converter/mp4/ready", [](Call& call) {
        SendUtf8(call.res, Mp4Ready(Param(call.req, "f"), Param(call.req, "v")));
    });
    sandbox.Handle("/converter/mp3",
                   [switches](Call& call) { SendUtf8(call.res, Mp3Page(*switches)); });
    sandbox.HandlePrefix("/converter/file/", [](Call& call) {
        const std::string& path = call.req.path;
        std::string name;
        for (char c : path.substr(path.rfind('/') + 1))
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') name += c;
        if (name.empty()) name = "file";
        call.res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
        call.res.set_content("converted " + name + "\n", "application/octet-stream");
    });
}

}  // namespace sandbox
