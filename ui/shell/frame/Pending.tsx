// The element of a route whose screen is not built yet: an empty content area.
export function Pending({ name }: { name: string }) {
  return <section className="screen" data-screen={name} />;
}
