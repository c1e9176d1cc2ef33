#ifdef GL_ES
// Vertex positions are millimetres and the marker value is 65536: both need high precision,
// which every GL ES vertex stage has.
precision highp int;
precision highp float;
#endif

uniform mat4 mvp_matrix;
uniform mat4 mv_matrix;

attribute vec4 a_position;
attribute vec4 a_color;
attribute vec4 a_start;

varying vec4 v_color;
varying vec2 v_position;
varying vec2 v_start;
varying vec2 v_texture;

// A start component above 65535 is a marker, not a coordinate.
bool isNan(float val)
{
    return val > 65535.0;
}

void main()
{
    v_position = (mv_matrix * a_position).xy;
    gl_PointSize = 1.0;

    if (!isNan(a_start.x) && !isNan(a_start.y)) {
        // Dashed line: its start point, in eye space like v_position.
        v_start = (mv_matrix * a_start).xy;
        v_texture = vec2(65536.0, 0.0);
    } else {
        v_start = a_start.xy;
        v_texture = a_start.yz;
        if (isNan(a_start.y) && !isNan(a_start.z))
            gl_PointSize = a_start.z;
    }

    gl_Position = mvp_matrix * a_position;
    v_color = a_color;
}
