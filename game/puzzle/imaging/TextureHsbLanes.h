// The ChangeHSB kernel, written once for every vector width. TextureHsb.cpp includes this file once per width,
// inside a namespace where W names that width's operations and in a region compiled for that width's processor
// features; hence no include guard.

// ChangeHSBOf for W::kLanes stored pixels, one lane each, in two halves: the pixels to their shifted hue (times six),
// saturation and brightness, then those to colours. Every lane sees the float operations of the scalar code in the
// same order; where the scalar code branches, the lanes pick operands first and then compute once. Run as two loops,
// the halves keep more pixels in flight than one long chain of dependent divisions would.
inline void ToShiftedHsb(const Color32* src, float* h6Out, float* sOut, float* vOut, float dh, float ds, float db) {
    using F = W::F;
    const W::I px = W::Load(src);
    const F zero = W::Set(0.0f), one = W::Set(1.0f);
    const F r = W::Unit(W::Channel(px, 0)), g = W::Unit(W::Channel(px, 1)), b = W::Unit(W::Channel(px, 2));
    // ColorToHSBA. Of its hue formulas each lane needs one: pick the numerator and the offset, divide once.
    const F mx = W::Max(r, W::Max(g, b)), mn = W::Min(r, W::Min(g, b));
    const F d = W::Sub(mx, mn);
    const F isR = W::Eq(mx, r), isG = W::Eq(mx, g);
    const F num = W::Select(isR, W::Sub(g, b), W::Select(isG, W::Sub(b, r), W::Sub(r, g)));
    // Red with g >= b adds nothing: its quotient is +0 or more, so the + 0 changes no bit. Grey (d == 0) is red with
    // g == b, numerator +0; dividing that by the smallest normal float instead of 0 gives the scalar code's 0.
    const F offset =
        W::Select(isR, W::ZeroWhere(W::Ge(g, b), W::Set(360.0f)), W::Select(isG, W::Set(120.0f), W::Set(240.0f)));
    const F hue = W::Add(W::Div(W::Mul(W::Set(60.0f), num), W::Max(d, W::Set(0x1p-126f))), offset);
    const F sat = W::ZeroWhere(W::Eq(mx, zero), W::Sub(one, W::Div(mn, mx)));
    // HSBAtoColor of the shifted values
    const F h = W::Add(W::Div(hue, W::Set(360.0f)), W::Set(dh));
    W::StoreF(h6Out, W::Div(W::Mul(h, W::Set(360.0f)), W::Set(60.0f)));
    W::StoreF(sOut, W::Add(sat, W::Set(ds)));
    W::StoreF(vOut, W::Add(mx, W::Set(db)));
}

// Alpha goes through unchanged, as ToByte(a / 255) is a for every byte.
inline void FromShiftedHsb(const float* h6In, const float* sIn, const float* vIn, const Color32* src, Color32* dst) {
    using F = W::F;
    const F zero = W::Set(0.0f), one = W::Set(1.0f);
    const F h6 = W::LoadF(h6In), s = W::LoadF(sIn), v = W::LoadF(vIn);
    const F i = W::Floor(h6);
    const F f = W::Sub(h6, i);
    const F P = W::Mul(v, W::Sub(one, s)), Q = W::Mul(v, W::Sub(one, W::Mul(s, f))),
            T = W::Mul(v, W::Sub(one, W::Mul(s, W::Sub(one, f))));
    const F i1 = W::Eq(i, one), i2 = W::Eq(i, W::Set(2.0f)), i3 = W::Eq(i, W::Set(3.0f)), i4 = W::Eq(i, W::Set(4.0f)),
            i5 = W::Eq(i, W::Set(5.0f));
    // i: 1 {Q,v,P}, 2 {P,v,T}, 3 {P,Q,v}, 4 {T,P,v}, 5 {v,P,Q}, otherwise {v,T,P}; s <= 0 {v,v,v}
    const F grey = W::Le(s, zero);
    F ro = W::Select(i1, Q, W::Select(i2, P, W::Select(i3, P, W::Select(i4, T, v))));
    F go = W::Select(i1, v, W::Select(i2, v, W::Select(i3, Q, W::Select(i4, P, W::Select(i5, P, T)))));
    F bo = W::Select(i1, P, W::Select(i2, T, W::Select(i3, v, W::Select(i4, v, W::Select(i5, Q, P)))));
    ro = W::Select(grey, v, ro), go = W::Select(grey, v, go), bo = W::Select(grey, v, bo);
    W::Store(dst, W::Pack(W::Scaled(ro), W::Scaled(go), W::Scaled(bo), W::Load(src)));
}

// The pixels of a row that fill whole vectors; returns how many that is. Blocks of kChunk keep the halves' arrays
// on the stack and in the first-level cache.
inline int LanesRow(const Color32* src, Color32* dst, int n, float dh, float ds, float db) {
    alignas(64) float h6[kChunk], s[kChunk], v[kChunk];
    const int full = n / W::kLanes * W::kLanes;
    for (int x = 0; x < full; x += kChunk) {
        const int m = std::min(kChunk, full - x);
        for (int i = 0; i < m; i += W::kLanes) ToShiftedHsb(src + x + i, h6 + i, s + i, v + i, dh, ds, db);
        for (int i = 0; i < m; i += W::kLanes) FromShiftedHsb(h6 + i, s + i, v + i, src + x + i, dst + x + i);
    }
    return full;
}
