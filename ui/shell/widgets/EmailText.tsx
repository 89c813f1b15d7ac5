import { Fragment } from 'react';

/**
 * An e-mail address that may break after its at sign and before its dots,
 * where a reader expects it, rather than at whatever letter meets the edge
 * of its column. A part still wider than the column breaks where it must.
 */
export function EmailText({ email }: { email: string }) {
  return (
    <>
      {String(email)
        .split(/(?<=@)|(?=\.)/)
        .map((part, i) => (
          <Fragment key={i}>
            {i > 0 && <wbr />}
            {part}
          </Fragment>
        ))}
    </>
  );
}
