// The product's picture, "Orvane" beside three gauges: 199 x 47 pels in 16
// colours. The monitor shows it in its About box, the installer in its
// window; each registers it under its own bitmap id.
#pragma once

extern const unsigned char embedded_orvane_logo_bmp[];
extern const unsigned long embedded_orvane_logo_bmp_size;
