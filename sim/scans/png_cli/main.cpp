// varnel-page-png IN OUT.png [WIDTH]: a scanned page (PNG, JPEG, group 4 TIFF) as a PNG to
// look at, WIDTH pixels wide when given. For tools/sheet-pictures.

#include <cstdio>
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fputs("Kullanım: varnel-page-png SAYFA RESIM.png [GENISLIK]\n", stderr);
        return 2;
    }
    cv::Mat page = cv::imread(argv[1], cv::IMREAD_GRAYSCALE);
    if (page.empty()) {
        std::fprintf(stderr, "varnel-page-png: %s okunamadı.\n", argv[1]);
        return 1;
    }
    if (argc == 4) {
        const int width = std::atoi(argv[3]);
        if (width > 0 && width < page.cols)
            cv::resize(page, page, cv::Size(width, page.rows * width / page.cols), 0, 0,
                       cv::INTER_AREA);
    }
    if (!cv::imwrite(argv[2], page)) {
        std::fprintf(stderr, "varnel-page-png: %s yazılamadı.\n", argv[2]);
        return 1;
    }
    return 0;
}
