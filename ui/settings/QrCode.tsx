import QRCode from 'qrcode';
import { useEffect, useRef } from 'react';

/**
 * The value drawn as a QR code on a square canvas (margin of one module,
 * error correction M, black on white). An empty value draws nothing at all;
 * a value the generator refuses leaves the canvas as it was.
 */
export function QrCode({ value, size = 180 }: { value: string; size?: number }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    if (!value || !canvas.current) return;
    QRCode.toCanvas(canvas.current, value, { width: size, margin: 1, errorCorrectionLevel: 'M' }).catch(
      (err: unknown) => {
        console.error('[qr] encode failed', err);
      },
    );
  }, [value, size]);
  if (!value) return null;
  return (
    <canvas
      ref={canvas}
      width={size}
      height={size}
      className="rounded-lg border border-line"
      style={{ width: size, height: size }}
    />
  );
}
