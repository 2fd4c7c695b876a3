// Writes moon_subpoints.txt: the Moon's geocentric sub-point (latitude, longitude, degrees)
// at a few UTC dates, from the astronomy-engine package (MIT), independently of this program.
// Run with:  npm install astronomy-engine && node moon_subpoints.js > moon_subpoints.txt
const Astronomy = require('astronomy-engine');

const dates = ['2024-01-01T00:00:00Z', '2024-03-15T06:30:00Z', '2024-07-04T18:00:00Z'];

console.log('# UTC date, latitude (deg), longitude (deg): VectorObserver(GeoMoon(t), false)');
for (const text of dates) {
    const t = new Date(text);
    const observer = Astronomy.VectorObserver(Astronomy.GeoMoon(t), false);
    console.log(`${text.replace('Z', '')} ${observer.latitude.toFixed(6)} ${observer.longitude.toFixed(6)}`);
}
