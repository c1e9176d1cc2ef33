#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
precision mediump int;
#endif

// Dash period is 2 * pi * factor window pixels, half drawn and half left out.
const float factor = 2.0;

varying vec4 v_color;
varying vec2 v_position;
varying vec2 v_start;
varying vec2 v_texture;

uniform sampler2D texture;

bool isNan(float val)
{
    return val > 65535.0;
}

void main()
{
    if (!isNan(v_start.x)) {
        // Dashes follow the line's main direction on screen, so they keep their size at any zoom.
        vec2 sub = v_position - v_start;
        float coord = abs(sub.x) > abs(sub.y) ? gl_FragCoord.x : gl_FragCoord.y;
        if (cos(coord / factor) > 0.0)
            discard;
    }

    if (!isNan(v_texture.x))
        gl_FragColor = texture2D(texture, v_texture);
    else
        gl_FragColor = v_color;
}
